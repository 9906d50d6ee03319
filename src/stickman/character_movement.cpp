#include "stickman/character_movement.h"

#include "stickman/character_fighting.h"
#include "stickman/character_information.h"
#include "stickman/character_particles.h"
#include "stickman/character_rotation.h"
#include "stickman/character_standing.h"

namespace rb {

namespace {
// A jump starts the air's growing gravity this share of the jump time in, so the rise is short.
constexpr float kJumpGravityStart = 0.5f;
// Off a wall a jump pushes away from it at this share of its strength, and lifts at this share.
constexpr float kWallJumpAway = 0.35f;
constexpr float kWallJumpUp = 0.85f;
// Sit throws the chosen bodies down at this share of a jump's strength.
constexpr float kSitDown = 0.85f;
}  // namespace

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
    if (standing) standing->gravity = jumpTime * kJumpGravityStart;
    if (CharacterParticles* p = info->particles(); p && info->mainRig) p->PlayJumpEffect(info->mainRig->position());
    const Vector3 wall = info->wallNormal;
    const bool offWall = force ? forceWallJump : wall != Vector3::zero();
    const float strength = (force ? kForcedJumpScale : 1.0f) * jumpForceMultiplier;
    const float lift = offWall ? kWallJumpUp : 1.0f;
    for (auto& r : rigidbodies) {
        if (!r) continue;
        Vector3 v = r->velocity();
        r->SetVelocity({v.x, 0, v.z});
        if (offWall) r->AddForce(wall * strength * kWallJumpAway, ForceMode::VelocityChange);
        r->AddForce(Vector3::up() * strength * lift, ForceMode::VelocityChange);
    }
    info->wallNormal = Vector3::zero();
    CharacterInformation::OnCameraShake.Invoke(Vector3::down());
}

void CharacterMovement::Sit() {
    for (auto& r : rigsToDown)
        if (r) r->AddForce(Vector3::down() * jumpForceMultiplier * kSitDown, ForceMode::VelocityChange);
}

}  // namespace rb
