// The missions panel, opened from the main menu: one row per slot of the day, each with its
// progress or its collect button; the back button returns to the menu.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/widgets.h"
#include "ui/game_ui.h"

namespace rb {

class DailyMissionController;
class DailyMissionEntry;

class DailyMissionUI : public GameUI {
    RB_TYPE(DailyMissionUI)
public:
    // Scene fields
    Ref<DailyMissionController> controller;
    std::vector<Ref<DailyMissionEntry>> items;  // at least one row per slot
    Ref<TweenScale> tweener;                    // the panel pops in

    // The main menu's missions button.
    void ShowPanel();
    // The panel's back button: the menu again.
    void HidePanel();

    // Without a link in the scene data, the scene's mission controller.
    void Start() override;
};

}  // namespace rb
