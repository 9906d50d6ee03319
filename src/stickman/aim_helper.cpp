/*
 * Turns controller input into a position for the aim target, and that position back into a
 * direction from this node.
 */
#include "stickman/aim_helper.h"

namespace rb {

RB_REFLECT(AimHelper, Component) {
    t.Field("aimTarget", &AimHelper::aimTarget);
    t.Field("aimPosition", &AimHelper::aimPosition);
    t.Field("aimAccuracy", &AimHelper::aimAccuracy);
}

Vector3 AimHelper::Value() const {
    if (!aimTarget) return Vector3::forward();
    return (aimTarget->position() - transform()->position()).normalized();
}

void AimHelper::TargetAim(Vector3 targetPosition) {
    if (aimTarget) aimTarget->SetPosition(targetPosition);
}

// Only the stick's direction counts, not how far it is pushed: with aimAccuracy 3, both (1, 0) and
// (0.2, 0) put the target at local (0, 0, -3).
void AimHelper::JoystickAim(Vector2 value) {
    if (aimTarget) aimTarget->SetLocalPosition(Vector3{0, value.y, -value.x}.normalized() * aimAccuracy);
}

}  // namespace rb
