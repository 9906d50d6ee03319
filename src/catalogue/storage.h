// The catalogue: everything the player can own — weapons, power-ups and outfits — authored with
// the scene data and never changed by code. Exactly one lives at a time: the first Storage that
// wakes registers itself and survives every later scene change; any later one removes its own
// object as it wakes.
//
// Invariants the game relies on: outfits[i].id == i; powerUps holds Heal, Immortal and Freeze at
// positions 0, 1 and 2; weapon ids are unique (weapons are found by id, listed in list order).
#pragma once

#include <vector>

#include "platform/core.h"
#include "progress/outfit_data.h"
#include "progress/power_up.h"
#include "weapons/weapon.h"

namespace rb {

class Storage : public Component {
    RB_TYPE(Storage)
public:
    // Scene fields
    std::vector<Ref<Weapon>> weapons;  // one template per weapon kind
    std::vector<PowerUp> powerUps;
    std::vector<OutfitData> outfits;

    // The registered catalogue; before one registers, the first Storage found in the loaded
    // scenes (not registered by this); null when there is none.
    static Storage* instance();

    // The first weapon template with this id, or null.
    Weapon* FindWeapon(int weaponID) const;

    void Awake() override;

private:
    // Runtime state
    inline static Ref<Storage> registered_;
};

}  // namespace rb
