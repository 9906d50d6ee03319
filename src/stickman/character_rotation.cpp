#include "stickman/character_rotation.h"

#include <cmath>

namespace rb {

namespace {
// The hip turns toward a point this far to the facing side: far enough that the hip's own sway
// does not swing the direction.
constexpr float kLookDistance = 10.0f;
}  // namespace

RB_REFLECT(CharacterRotation, Component) {
    t.Field("lookingRight", &CharacterRotation::lookingRight);
    t.Field("rotationForce", &CharacterRotation::rotationForce);
    t.Field("hip", &CharacterRotation::hip);
    t.Field("headSlot", &CharacterRotation::headSlot);
}

void CharacterRotation::Update() {
    if (!hip) return;
    Vector3 hipPos = hip->position();
    Vector3 target;
    if (lookingRight) {
        if (headSlot) headSlot->SetLocalScale({1, 1, 1});
        target = hipPos + Vector3::forward() * kLookDistance;
    } else {
        if (headSlot) headSlot->SetLocalScale({-1, 1, 1});
        target = hipPos - Vector3::forward() * kLookDistance;
    }
    Vector3 local = hip->transform()->InverseTransformPoint(target);
    float x = local.x;
    // The hip settles with the target behind it. With the target in front, x is near 0 and the turn
    // would grow only from numerical noise, a second or more; there the hip turns as hard as for a
    // target at its side, toward the side the target leans to (the +x side when it leans to none).
    if (local.z > 0) x = (x < 0 ? -1.0f : 1.0f) * std::sqrt(local.x * local.x + local.z * local.z);
    hip->AddTorque(Vector3::up() * Time::deltaTime() * rotationForce * (0 - x), ForceMode::Acceleration);
}

}  // namespace rb
