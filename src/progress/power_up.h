// A power-up of the catalogue: a plain record authored in the scene data. Its stock lives in the
// stored data under "PowerUp" + the type's name.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "progress/power_up_type.h"

namespace rb {

struct PowerUp {
    RB_RECORD(PowerUp)
    PowerUpType type = PowerUpType::Heal;
    std::string itemName;  // display name
    int price = 0;         // coins for one unit, also the cost of using one with an empty stock
    std::string desc;      // shop description
    std::string sprName;   // interface picture

    // "PowerUp" followed by the name of `type`.
    std::string PrefKey() const;
    // The stock; 3 while nothing was ever stored.
    int Amount() const;
    void SetAmount(int amount) const;
};

}  // namespace rb
