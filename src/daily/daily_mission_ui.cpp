/*
 * Opens the missions panel and fills its rows from the controller's current missions, then leads
 * back to the menu on closing. The rows are filled when the panel is opened, so progress made
 * while it is open is not followed here.
 */
#include "daily/daily_mission_ui.h"

#include "daily/daily_mission_controller.h"
#include "daily/daily_mission_entry.h"
#include "match/game.h"

namespace rb {

RB_REFLECT(DailyMissionUI, GameUI) {
    t.Field("controller", &DailyMissionUI::controller);
    t.Field("items", &DailyMissionUI::items);
    t.Field("tweener", &DailyMissionUI::tweener);
    t.Op("ShowPanel", &DailyMissionUI::ShowPanel);
    t.Op("HidePanel", &DailyMissionUI::HidePanel);
}

void DailyMissionUI::Start() {
    if (!controller) controller = FindObjectOfType<DailyMissionController>();
}

void DailyMissionUI::ShowPanel() {
    Show();
    // Looked up again because the panel can be opened before Start has run. If none is found, the
    // slot count is 0 and the rows are hidden.
    if (!controller) controller = FindObjectOfType<DailyMissionController>();
    std::size_t slots = controller ? controller->todayMissions.size() : 0;
    if (items.size() < slots)
        Debug::LogWarning(Format("%s: %zu mission rows for %zu missions; the last ones are not shown",
                                 gameObject()->name.c_str(), items.size(), slots));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        // Rows beyond the day's missions have nothing to show.
        items[i]->gameObject()->SetActive(i < slots);
        if (i < slots) items[i]->SetItem(controller->todayMissions[i], controller.get());
    }
    if (tweener) {
        // The tween is rewound first, so the entrance plays from its start at every opening.
        tweener->ResetToBeginning();
        tweener->PlayForward();
    }
}

void DailyMissionUI::HidePanel() {
    Hide();
    if (Game* game = Game::instance()) game->LoadMenu(false);
}

}  // namespace rb
