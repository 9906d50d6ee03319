// An outfit of the catalogue: a plain record authored in the scene data. Ownership lives in the
// stored data under "Outfit" + id.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace rb {

struct OutfitData {
    RB_RECORD(OutfitData)
    int id = 0;             // equal to the outfit's position in the catalogue
    std::string name;       // display name
    int hpModifier = 0;     // extra maximum health in percent
    int speedModifier = 0;  // extra walking force in percent
    int price = 0;          // coins; 0 or less: not sold for coins
    std::string spriteName; // interface picture
};

}  // namespace rb
