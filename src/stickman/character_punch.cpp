#include "stickman/character_punch.h"

#include "stickman/aim_helper.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "stickman/character_part.h"

namespace rb {

namespace {
// A limb's hit force per unit of its multiplier...
constexpr float kLimbHitForce = 15.0f;
// ...and the scale that turns it into the knock-back push the part takes (halved, as an impulse).
constexpr float kKnockbackScale = 75.0f;
// Swings at least this long count while they push, not for a fixed window.
constexpr float kLongSwing = 1.0f;
}  // namespace

RB_REFLECT(CharacterPunch, Component) {
    t.Field("aimHelper", &CharacterPunch::aimHelper);
    t.Field("forceMultiplier", &CharacterPunch::forceMultiplier);
}

void CharacterPunch::Awake() {
    fighting = GetComponentInParent<CharacterFighting>();
    info = GetComponentInParent<CharacterInformation>();
}

bool CharacterPunch::InHitWindow() const {
    if (!fighting || !isSetPunch) return false;
    const CharacterFighting& f = *fighting;
    return (f.sincePunch <= kHitWindow || f.punchTime >= kLongSwing) && (f.punchTime <= kLongSwing || f.isSwinging);
}

void CharacterPunch::OnCollisionEnter(const Collision& c) {
    if (!fighting || !info) return;
    if (c.relativeVelocity.magnitude() < kMinHitSpeed) return;
    if (!InHitWindow()) return;
    if (!c.rigidbody) {
        fighting->stopHit = true;
        fighting->sincePunch = 0;
        return;
    }
    if (!info->isAlive) return;
    if (auto* part = c.rigidbody->GetComponent<CharacterPart>()) {
        Vector3 aim = aimHelper ? aimHelper->Value() : Vector3::forward();
        Vector3 force = aim * (forceMultiplier * kLimbHitForce) * kKnockbackScale;
        // A match's fists grow with the level; elsewhere (tutorial, showcase) they hit for 20.
        part->TakeDamage(handDamage ? handDamage() : kBareHandDamage, info.get(), force);
    }
}

}  // namespace rb
