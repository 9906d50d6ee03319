/*
 * Gathers the colliders in reach once, then pushes, hurts and chains through them in a single
 * pass. A crate met on the way is blown with the same damager, and the camera shakes only after
 * the whole pass is done.
 */
#include "weapons/explosion.h"

#include <vector>

#include "platform/physics.h"
#include "progress/persisten_data.h"
#include "stickman/character_information.h"
#include "stickman/character_part.h"
#include "weapons/bomb_crate.h"

namespace rb {

namespace {
// Every blast shakes the camera upward this hard.
constexpr Vector3 kShake{0, 4, 0};
}  // namespace

RB_REFLECT(Explosion, Component) {
    t.Field("particle", &Explosion::particle);
    t.Field("source", &Explosion::source);
    t.Field("radius", &Explosion::radius);
    t.Field("force", &Explosion::force);
    t.Field("damage", &Explosion::damage);
    t.Op("Explode", &Explosion::Explode);
}

void Explosion::SetDamager(CharacterInformation* info, float dmg) {
    damager = info;
    damage = dmg;
}

void Explosion::Explode() {
    // The flag goes up before any crate is blown, so a chain leading back here returns at once
    // instead of recursing.
    if (exploded_) return;
    exploded_ = true;
    if (source && PersistenData::Sound()) source->Play();
    // Leaves its carrier, so destroying that object does not cut the effect and sound short.
    transform()->SetParent(nullptr);
    Destroy(gameObject(), kRemoveAfter);
    if (particle) particle->Play();

    Vector3 centre = transform()->position();
    // Held as handles: a crate set off below removes itself (and with it its collider) before the
    // loop reaches it.
    std::vector<Ref<Collider>> reached;
    for (Collider* c : Physics::OverlapSphere(centre, radius)) reached.emplace_back(c);
    for (const Ref<Collider>& ref : reached) {
        Collider* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        GameObject* go = c->gameObject();
        if (Rigidbody* body = c->attachedRigidbody()) {
            // A mass of 100 gets a share of 0.2, or 200 of the default force; masses up to 5 get
            // the floor, 0.01.
            float share = Mathf::Clamp(body->mass / kFullPushMass, kLeastPushShare, 1.0f);
            body->AddExplosionForce(share * force, centre, radius, kPushLift, ForceMode::Impulse);
        }
        if (auto* part = go->GetComponent<CharacterPart>(); part && damage > 0) {
            // Measured to the part's origin: with radius 4, a part 1 away takes (4 - 1) / 4 of the
            // damage.
            float d = Vector3::Distance(centre, part->transform()->position());
            part->TakeDamage(damage * (radius - d) / radius, damager.get(), Vector3::zero());
        }
        if (auto* crate = go->GetComponent<BombCrate>()) crate->Blow(damager.get());
    }
    CharacterInformation::OnCameraShake.Invoke(kShake);
}

}  // namespace rb
