/*
 * Switches Panel's active flag; VersusLobby::Show calls the base Show for this step.
 */
#include "ui/game_ui.h"

namespace rb {

RB_REFLECT(GameUI, Component) { t.Field("Panel", &GameUI::Panel); }

void GameUI::Show() {
    if (Panel) Panel->SetActive(true);
}

void GameUI::Hide() {
    if (Panel) Panel->SetActive(false);
}

}  // namespace rb
