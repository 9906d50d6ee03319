#include "stickman/character_movement.h"

#include "match/camera_shake_controller.h"
#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "stickman/character_looks.h"
#include "stickman/character_posture.h"
#include "weapons/weapon.h"

namespace rb {

RB_REFLECT(CharacterMovement, Component) {
    t.Field("rigsToMove", &CharacterMovement::rigsToMove);
    t.Field("rigsToDown", &CharacterMovement::rigsToDown);
    t.Field("forceMultiplier", &CharacterMovement::forceMultiplier);
    t.Field("jumpForceMultiplier", &CharacterMovement::jumpForceMultiplier);
    t.Field("jumpTime", &CharacterMovement::jumpTime);
    t.Field("standing", &CharacterMovement::standing);
    t.Field("info", &CharacterMovement::info);
}

void CharacterMovement::Start() {
    // The hub gathered every body of the stickman when it was created.
    if (info) rigidbodies = info->rigidbodies;
    rotation = GetComponent<CharacterRotation>();
}

void CharacterMovement::Move(float direction) {
    if (!info) return;
    if (auto* f = info->GetComponentInChildren<CharacterFighting>(true); f && f->sincePunch < kNoWalkAfterPunch) return;
    if (rotation) rotation->lookingRight = direction < 0;
    // Without an outfit record there is no walking push at all.
    if (!info->hasOutfit) return;
    float s = direction < 0 ? -1.0f : 1.0f;
    float dt = Time::deltaTime();
    float outfit = 1.0f + static_cast<float>(info->activeOutfit.speedModifier) / 100.0f;
    Vector3 push = Vector3::forward() * s * forceMultiplier * dt * outfit;
    for (auto& r : rigidbodies)
        if (r) r->AddForce(push, ForceMode::Acceleration);
    if (rigsToMove) rigsToMove->AddForce(Vector3::forward() * s * kMainPush * dt, ForceMode::Acceleration);
}

void CharacterMovement::Jump(bool force, bool forceWallJump) {
    if (!info) return;
    info->PlayJump();
    if (standing) standing->gravity = jumpTime * 0.5f;
    if (CharacterParticles* p = info->particles(); p && info->mainRig) p->PlayJumpEffect(info->mainRig->position());
    const float J = jumpForceMultiplier;
    const Vector3 W = info->wallNormal;
    const bool wall = W != Vector3::zero();
    for (auto& r : rigidbodies) {
        if (!r) continue;
        Vector3 v = r->velocity();
        r->SetVelocity({v.x, 0, v.z});
        if (!force) {
            if (wall) {
                r->AddForce(W * J * 0.35f, ForceMode::VelocityChange);
                r->AddForce(Vector3::up() * J * 0.85f, ForceMode::VelocityChange);
            } else {
                r->AddForce(Vector3::up() * J, ForceMode::VelocityChange);
            }
        } else if (forceWallJump) {
            r->AddForce(W * 0.3f * J * 0.35f, ForceMode::VelocityChange);
            r->AddForce(Vector3::up() * 0.3f * J * 0.85f, ForceMode::VelocityChange);
        } else {
            r->AddForce(Vector3::up() * 0.3f * J, ForceMode::VelocityChange);
        }
    }
    info->wallNormal = Vector3::zero();
    if (CameraShakeController* shake = CameraShakeController::Instance()) shake->AddShake(Vector3::down());
}

void CharacterMovement::Sit() {
    for (auto& r : rigsToDown)
        if (r) r->AddForce(Vector3::down() * jumpForceMultiplier * 0.85f, ForceMode::VelocityChange);
}

}  // namespace rb
