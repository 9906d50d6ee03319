// One row of the pre-game weapon list: a weapon the player owns (or the no-weapon row), its picture,
// name and level, framed in yellow while it is the stored choice. Pressing it chooses it.
#pragma once

#include "platform/core.h"
#include "platform/widgets.h"

namespace rb {

class IngameUI;
class Weapon;

class SelectWeaponEntry : public Component {
    RB_TYPE(SelectWeaponEntry)
public:
    // Scene fields
    int connectWeaponID = -1;  // the weapon's id; -1 for the no-weapon row
    Ref<UISprite> sprIcon;
    Ref<UISprite> sprNen;      // the row's frame
    Ref<UILabel> lbName;
    Ref<UILabel> lbLevel;      // its parent object holds the level badge
    Ref<IngameUI> ingameUI;

    // Picture names of the rows.
    static constexpr const char* kNoWeaponSprite = "no_weapon_sprite";
    static constexpr const char* kFrame = "khung_nho";
    static constexpr const char* kFrameChosen = "khung_nho_chon";
    static constexpr const char* kNoWeaponName = "No Weapon";
    // Weapon pictures are drawn at their own size shrunk to fit the row.
    static constexpr float kIconScale = 0.65f;

    // Fills the row from a catalogue weapon, or as the no-weapon row when `weaponData` is null.
    void SetItem(const Weapon* weaponData, IngameUI* ui);
    // The frame shows whether this row is the stored choice.
    void ShowUsing();
    // The row's button: choose this weapon.
    void ClickItem();
};

}  // namespace rb
