/*
 * Turns contact reports into damage for the body part on the touched object, a full hit on entry
 * and a time-scaled one on later steps.
 */
#include "weapons/touch_me_and_take_damage.h"

#include "platform/physics.h"
#include "stickman/character_part.h"

namespace rb {

RB_REFLECT(TouchMeAndTakeDamage, Component) { t.Field("damage", &TouchMeAndTakeDamage::damage); }

namespace {
CharacterPart* Touched(const Collision& c) { return c.gameObject ? c.gameObject->GetComponent<CharacterPart>() : nullptr; }
}  // namespace

void TouchMeAndTakeDamage::OnCollisionEnter(const Collision& c) {
    if (CharacterPart* part = Touched(c)) part->TakeDamage(damage, nullptr, Vector3::zero());
}

void TouchMeAndTakeDamage::OnCollisionStay(const Collision& c) {
    // With damage 10 and a 0.02 s step, this asks for 10 × 2 × 0.02 = 0.4.
    if (CharacterPart* part = Touched(c))
        part->TakeDamage(damage * kLastingRate * Time::fixedDeltaTime(), nullptr, Vector3::zero());
}

}  // namespace rb
