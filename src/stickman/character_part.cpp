#include "stickman/character_part.h"

#include <optional>
#include <string_view>

#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "stickman/character_particles.h"
#include "stickman/held_weapon.h"

namespace rb {

namespace {
// A part spins no faster than this, so a hard hit does not whirl it through its joints.
constexpr float kMaxSpin = 30;
// A deadly edge takes far more than any health, and passes the hit window.
constexpr float kEdgeDamage = 1000;
// A hit's push this small or smaller is left out: no impulse, no effect.
constexpr float kMinPush = 1;
// A part takes this share of a hit's push, at once.
constexpr float kPushTaken = 0.5f;

// The fall-out effect turns to point back into the arena from the edge it left by.
std::optional<float> FalloutAngle(std::string_view edge) {
    struct Edge { std::string_view name; float degrees; };
    static constexpr Edge kEdges[] = {{"Left", 180}, {"Right", 0}, {"Top", 90}, {"Bottom", -90}};
    for (const Edge& e : kEdges)
        if (e.name == edge) return e.degrees;
    return std::nullopt;
}
}  // namespace

RB_REFLECT(CharacterPart, Component) {
    t.Field("maxHp", &CharacterPart::maxHp);
    t.Field("multiplier", &CharacterPart::multiplier);
    t.Field("physicsMultiplier", &CharacterPart::physicsMultiplier);
    t.Field("weakness", &CharacterPart::weakness);
    t.Field("isGun", &CharacterPart::isGun);
    t.Field("gunHp", &CharacterPart::gunHp);
    t.Field("parts", &CharacterPart::parts);
    t.Field("isHead", &CharacterPart::isHead);
}

void CharacterPart::Start() {
    fighting = GetComponentInParent<CharacterFighting>();
    if (!fighting) {
        // The fighting component sits on the stickman's root, beside the health.
        if (auto* h = GetComponentInParent<CharacterHealth>()) fighting = h->GetComponent<CharacterFighting>();
    }
    health = GetComponentInParent<CharacterHealth>();
    rig = GetComponent<Rigidbody>();
    if (rig) rig->maxAngularVelocity = kMaxSpin;
}

void CharacterPart::OnCollisionEnter(const Collision& c) {
    if (!health || !health->info || !health->info->isAlive || !c.gameObject) return;
    if (c.gameObject->CompareTag("KillOnTouch")) {
        health->TakeDamage(kEdgeDamage, nullptr, false);
        if (std::optional<float> a = FalloutAngle(c.gameObject->name); a && !c.contacts.empty())
            if (CharacterParticles* p = health->info->particles()) p->PlayFalloutEffect(c.contacts.front().point, {*a, 0, 0});
        return;
    }
    if (c.rigidbody && fighting && !fighting->hasWeapon())
        if (HeldWeapon* w = c.rigidbody->GetComponent<HeldWeapon>(); w && !w->owner) fighting->PickupWeapon(w, false);
}

void CharacterPart::TakeDamage(float damage, CharacterInformation* attacker, Vector3 force) {
    if (!health) return;
    health->TakeDamage(damage, attacker, isHead);
    if (force.magnitude() > kMinPush) {
        if (rig) rig->AddForce(force * kPushTaken, ForceMode::Impulse);
        if (health->info)
            if (CharacterParticles* p = health->info->particles()) p->PlayTakeDamageEffect(transform()->position(), force);
    }
}

}  // namespace rb
