/*
 * Turns the menu's buttons into calls on the match controller and on the panels. The shop, the
 * missions and the options first run LeaveMenuFor, which clears the screen for them, and Show
 * brings the buttons back.
 */
#include "menu/menu_ui.h"

#include "daily/daily_mission_ui.h"
#include "match/game.h"
#include "menu/options_ui.h"
#include "services/zupromo.h"
#include "shop/shop_item_ui.h"

namespace rb {

RB_REFLECT(MenuUI, GameUI) {
    t.Field("game", &MenuUI::game);
    t.Field("shopItem", &MenuUI::shopItem);
    t.Field("options", &MenuUI::options);
    t.Field("achievements", &MenuUI::achievements);
    t.Field("outmenu", &MenuUI::outmenu);
    t.Field("versus", &MenuUI::versus);
    t.Op("PlayGame", &MenuUI::PlayGame);
    t.Op("PlayVersus", &MenuUI::PlayVersus);
    t.Op("OpenShop", &MenuUI::OpenShop);
    t.Op("ShowOptions", &MenuUI::ShowOptions);
    t.Op("ShowDailyMission", &MenuUI::ShowDailyMission);
}

void MenuUI::Start() {
    if (!game) game = Game::instance();
}

void MenuUI::Show() {
    GameUI::Show();
    // The buttons are an object of their own that LeaveMenuFor switches off, so the base class's
    // Show is not relied on to bring them back.
    if (outmenu) outmenu->SetActive(true);
}

void MenuUI::PlayGame() {
    if (game) game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
}

void MenuUI::PlayVersus() {
    if (versus) versus->Show();
}

void MenuUI::LeaveMenuFor() {
    if (outmenu) outmenu->SetActive(false);
    // The promotion belongs to the bare menu; the match controller allows it again with the menu.
    if (auto* promo = FindObjectOfType<ZUPROMO>(true)) promo->HidePromotion();
    // The blur is only turned on here. Show does not take it away, so a panel that closes by
    // calling Show alone would leave the background blurred.
    if (game) game->ShowBlur(true);
}

void MenuUI::OpenShop() {
    LeaveMenuFor();
    if (shopItem) shopItem->ShowShop();
}

void MenuUI::ShowDailyMission() {
    LeaveMenuFor();
    if (achievements) achievements->ShowPanel();
}

void MenuUI::ShowOptions() {
    LeaveMenuFor();
    if (options) options->ClickShow();
}

}  // namespace rb
