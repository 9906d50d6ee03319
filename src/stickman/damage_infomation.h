// A per-attacker damage tally.
#pragma once

#include "platform/core.h"

namespace rb {

class CharacterInformation;

struct DamageInfomation {
    RB_RECORD(DamageInfomation)
    Ref<CharacterInformation> attacker;
    float totalDamage = 0;
    DamageInfomation() = default;
    explicit DamageInfomation(CharacterInformation* a);
    // Clears the sum but keeps the attacker, so the same record can go on counting for that
    // fighter.
    void Reset() { totalDamage = 0; }
};

}  // namespace rb
