// The main menu: a row of buttons over the showcase fight. Play starts a quick-play match; the
// other buttons open their panel over a blurred background with the menu's own buttons hidden, and
// each panel returns through the match controller's LoadMenu, which shows the menu (and so its
// buttons) again.
#pragma once

#include "platform/core.h"
#include "ui/game_ui.h"

namespace rb {

class DailyMissionUI;
class Game;
class OptionsUI;
class ShopItemUI;

class MenuUI : public GameUI {
    RB_TYPE(MenuUI)
public:
    // Scene fields
    Ref<Game> game;
    Ref<ShopItemUI> shopItem;
    Ref<OptionsUI> options;
    Ref<DailyMissionUI> achievements;  // the daily missions
    Ref<GameObject> outmenu;  // the menu's own buttons
    Ref<GameUI> versus;       // the versus join screen: people against each other on one screen

    // --- bound to the menu's buttons
    // The match controller's LoadGameplay, quick play, level -1.
    void PlayGame();
    // The versus join screen; it leaves the menu itself.
    void PlayVersus();
    void OpenShop();
    void ShowOptions();
    void ShowDailyMission();

    // The menu with its buttons back.
    void Show() override;

    // Without a link in the scene data, the scene's match controller.
    void Start() override;

private:
    // What every panel opened from the menu does first.
    void LeaveMenuFor();
};

}  // namespace rb
