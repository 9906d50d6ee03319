#include "weapons/laser_turret.h"

#include "stickman/character_part.h"

namespace rb {

RB_REFLECT(LaserTurret, LaserBase) {}

void LaserTurret::Update() {
    if (!startRaycastPoint) return;
    Vector3 from = transform()->position(), start = startRaycastPoint->position();
    Vector3 d = (start - from).normalized();
    if (d == Vector3::zero()) {
        // A start point on the turret gives the beam no direction: nothing to cast or draw.
        if (!warned_) Debug::LogWarning("LaserTurret on '" + gameObject()->name + "': its start point sits on the turret, so the beam has no direction");
        warned_ = true;
        return;
    }
    ray = Ray(start, d);
    bool got = Cast();
    Draw(got ? hit.point : from + d * kClearLength);
    if (!got || !hit.collider) return;
    // A force of length 1 gives the part no push (only stronger hits push).
    if (auto* part = hit.collider->gameObject()->GetComponent<CharacterPart>()) part->TakeDamage(kDamage, nullptr, d);
}

}  // namespace rb
