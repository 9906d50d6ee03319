#include "match/backpack_ui.h"

#include <algorithm>

#include "control/controller.h"
#include "match/backpack_item_entry.h"
#include "match/game.h"
#include "progress/persisten_data.h"
#include "stickman/character_information.h"

namespace rb {

RB_REFLECT(BackpackUI, Component) {
    t.Field("backpackTweener", &BackpackUI::backpackTweener);
    t.Field("backpackGrid", &BackpackUI::backpackGrid);
    t.Field("backPackGroup", &BackpackUI::backPackGroup);
    t.Field("lbGuide", &BackpackUI::lbGuide);
    t.Field("listItems", &BackpackUI::listItems);
    t.Field("game", &BackpackUI::game);
    t.Op("SetBackPackButtons", &BackpackUI::SetBackPackButtons);
    t.Op("ClickBackPack", &BackpackUI::ClickBackPack);
    t.Op("ShowBackPack", &BackpackUI::ShowBackPack);
    t.Op("HideBackPack", &BackpackUI::HideBackPack);
    t.Op("EquipWeapon", &BackpackUI::EquipWeapon);
    t.Op("OnFadeFinished", &BackpackUI::OnFadeFinished);
}

GameObject* BackpackUI::Row() const { return backpackTweener ? backpackTweener->gameObject() : nullptr; }

void BackpackUI::Awake() {
    backPackWeapons.clear();
    show = false;
    if (backpackTweener) backpackTweener->ResetToBeginning();
    if (GameObject* row = Row()) row->SetActive(false);
    if (lbGuide) lbGuide->gameObject()->SetActive(false);
    SetBackPackButtons();
}

void BackpackUI::Start() {
    if (!game) game = Game::instance();
}

void BackpackUI::InitBackPack(std::vector<int> weapons) {
    backPackWeapons = std::move(weapons);
    // A new wave or match opens on a closed backpack, whatever the last one left open.
    if (show) HideBackPack();
    SetBackPackButtons();
}

void BackpackUI::SetBackPackButtons() {
    bool any = false;
    for (const Ref<BackPackItemEntry>& e : listItems) {
        if (!e) continue;
        bool has = std::find(backPackWeapons.begin(), backPackWeapons.end(), e->id) != backPackWeapons.end();
        e->gameObject()->SetActive(has);
        any = any || has;
    }
    if (backpackGrid) backpackGrid->Reposition();
    available_ = any;
    if (backPackGroup) backPackGroup->SetActive(any && FightControlsShown());
}

bool BackpackUI::FightControlsShown() const {
    Game* g = game ? game.get() : Game::instance();
    // Without a match controller's panel to follow, the backpack follows its weapons alone.
    if (!g || !g->playerController || !g->playerController->panel) return true;
    return g->playerController->panel->activeInHierarchy();
}

void BackpackUI::LateUpdate() {
    if (!backPackGroup) return;
    bool want = available_ && FightControlsShown();
    if (backPackGroup->activeSelf() == want) return;
    backPackGroup->SetActive(want);
    if (!want && show) HideBackPack();
}

void BackpackUI::ClickBackPack() {
    if (show) HideBackPack();
    else ShowBackPack();
}

void BackpackUI::ShowBackPack() {
    show = true;
    if (GameObject* row = Row()) row->SetActive(true);
    if (backpackTweener) backpackTweener->PlayForward();
    if (lbGuide) lbGuide->gameObject()->SetActive(true);
}

void BackpackUI::HideBackPack() {
    show = false;
    // A row that is not on screen has no fade to play: it closes at once.
    GameObject* row = Row();
    if (backpackTweener && row && row->activeInHierarchy()) backpackTweener->PlayReverse();
    else if (row) row->SetActive(false);
    if (lbGuide) lbGuide->gameObject()->SetActive(false);
}

void BackpackUI::OnFadeFinished() {
    if (!show)
        if (GameObject* row = Row()) row->SetActive(false);
}

void BackpackUI::EquipWeapon(int id) {
    Game* g = game ? game.get() : Game::instance();
    CharacterInformation* player = g && g->playerController ? g->playerController->info.get() : nullptr;
    // A frozen stickman takes nothing, and neither does a fallen one: the weapon would be lost. The
    // choice is made all the same, so the row and its guide close and the weapon stays packed.
    if (!player || player->freeze || !player->isAlive) {
        if (show) HideBackPack();
        return;
    }
    auto it = std::find(backPackWeapons.begin(), backPackWeapons.end(), id);
    if (it == backPackWeapons.end()) return;
    backPackWeapons.erase(it);
    SetBackPackButtons();
    g->SpawnWeapon(id, player, Vector3::zero(), true, PersistenData::GetWeaponLevel(id));
    if (show) HideBackPack();
}

}  // namespace rb
