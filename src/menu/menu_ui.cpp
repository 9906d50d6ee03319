#include "menu/menu_ui.h"

#include "match/game.h"
#include "menu/options_ui.h"

namespace rb {

RB_REFLECT(MenuUI, GameUI) {
    t.Field("game", &MenuUI::game);
    t.Field("options", &MenuUI::options);
    t.Field("outmenu", &MenuUI::outmenu);
    t.Op("PlayGame", &MenuUI::PlayGame);
    t.Op("ShowOptions", &MenuUI::ShowOptions);
}

void MenuUI::Start() {
    if (!game) game = Game::instance();
}

void MenuUI::Show() {
    GameUI::Show();
    if (outmenu) outmenu->SetActive(true);
}

void MenuUI::PlayGame() {
    if (game) game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
}

void MenuUI::LeaveMenuFor() {
    if (outmenu) outmenu->SetActive(false);
    if (game) game->ShowBlur(true);
}

void MenuUI::ShowOptions() {
    LeaveMenuFor();
    if (options) options->ClickShow();
}

}  // namespace rb
