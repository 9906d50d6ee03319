/*
 * The constructor only ties a tally to its attacker; the total starts at the member's default of
 * zero.
 */
#include "stickman/damage_infomation.h"

#include "stickman/character_information.h"

namespace rb {

RB_REFLECT_RECORD(DamageInfomation) {
    t.Field("attacker", &DamageInfomation::attacker);
    t.Field("totalDamage", &DamageInfomation::totalDamage);
}

DamageInfomation::DamageInfomation(CharacterInformation* a) : attacker(a) {}

}  // namespace rb
