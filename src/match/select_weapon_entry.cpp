/*
 * Fills one row from a weapon or from null and passes a press on to the in-game UI. SetItem stores
 * the id before it calls ShowUsing, which compares that id with the stored choice. Nothing here
 * watches the stored choice, so ShowUsing has to be called again on the rows when it changes.
 */
#include "match/select_weapon_entry.h"

#include "match/game.h"
#include "match/ingame_ui.h"
#include "progress/persisten_data.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(SelectWeaponEntry, Component) {
    t.Field("connectWeaponID", &SelectWeaponEntry::connectWeaponID);
    t.Field("sprIcon", &SelectWeaponEntry::sprIcon);
    t.Field("sprNen", &SelectWeaponEntry::sprNen);
    t.Field("lbName", &SelectWeaponEntry::lbName);
    t.Field("lbLevel", &SelectWeaponEntry::lbLevel);
    t.Field("ingameUI", &SelectWeaponEntry::ingameUI);
    t.Op("ClickItem", &SelectWeaponEntry::ClickItem);
}

namespace {
// Hiding the label's parent takes the label with it. A label without a parent serves as its own
// badge, and no label gives null, which SetItem checks for.
GameObject* LevelBadge(const Ref<UILabel>& lbLevel) {
    if (!lbLevel) return nullptr;
    Transform* parent = lbLevel->transform()->parent();
    return parent ? parent->gameObject() : lbLevel->gameObject();
}
}  // namespace

void SelectWeaponEntry::SetItem(const Weapon* weaponData, IngameUI* ui) {
    ingameUI = ui;
    GameObject* badge = LevelBadge(lbLevel);
    if (weaponData) {
        connectWeaponID = weaponData->id;
        if (lbName) lbName->SetText(weaponData->itemName);
        if (sprIcon) {
            sprIcon->SetSprite(weaponData->sprName);
            // Needs the new sprite in place, since the size is taken from it; the scale then draws
            // a picture 100 wide at 65.
            sprIcon->MakePixelPerfect();
            sprIcon->transform()->SetLocalScale(Vector3(kIconScale, kIconScale, kIconScale));
        }
        if (badge) badge->SetActive(true);
        // Stored weapon levels count from 0, so level 0 is shown as 1.
        if (lbLevel) lbLevel->SetText(Tr(Game::kLevelCaption, PersistenData::GetWeaponLevel(weaponData->id) + 1));
    } else {
        connectWeaponID = -1;
        if (lbName) lbName->SetText(kNoWeaponName);
        if (sprIcon) sprIcon->SetSprite(kNoWeaponSprite);
        if (badge) badge->SetActive(false);
    }
    transform()->SetLocalScale(Vector3(1, 1, 1));
    ShowUsing();
}

void SelectWeaponEntry::ShowUsing() {
    if (sprNen) sprNen->SetSprite(connectWeaponID == PersistenData::UsingWeapon() ? kFrameChosen : kFrame);
}

void SelectWeaponEntry::ClickItem() {
    if (ingameUI) ingameUI->UseWeapon(connectWeaponID);
}

}  // namespace rb
