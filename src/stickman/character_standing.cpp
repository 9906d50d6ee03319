#include "stickman/character_standing.h"

#include "stickman/character_information.h"

namespace rb {

namespace {
// The knee forces stay on this long after the feet leave the ground, so a stumble is not a fall.
constexpr float kKneeForceAfterGround = 0.3f;
// Below this time scale (a stopped game) the stickman is not carried at all.
constexpr float kMinTimeScale = 0.1f;
// The lift grows with the torso's speed, so a shoved or falling fighter catches itself.
constexpr float kLiftPerSpeed = 100.0f;
}  // namespace

RB_REFLECT(CharacterStanding, Component) {
    t.Field("rigToLift", &CharacterStanding::rigToLift);
    t.Field("standForceCurve", &CharacterStanding::standForceCurve);
    t.Field("standForceMultiplier", &CharacterStanding::standForceMultiplier);
    t.Field("gravityForceMultiplayer", &CharacterStanding::gravityForceMultiplayer);
    t.Field("duckRig", &CharacterStanding::duckRig);
    t.Field("useGravity", &CharacterStanding::useGravity);
    t.Field("leftKneeForce", &CharacterStanding::leftKneeForce);
    t.Field("rightKneeForce", &CharacterStanding::rightKneeForce);
    t.Field("info", &CharacterStanding::info);
}

void CharacterStanding::Start() {
    // The hub gathered every body of the stickman when it was created.
    if (info) rigs = info->rigidbodies;
}

void CharacterStanding::FixedUpdate() {
    if (!info) return;
    if (info->freeze) {
        gravity = 0;
        return;
    }
    if (Time::timeScale() < kMinTimeScale) return;
    if (leftKneeForce && rightKneeForce) {
        bool on = info->sinceGrounded < kKneeForceAfterGround && info->isFallen > 0;
        leftKneeForce->SetEnabled(on);
        rightKneeForce->SetEnabled(on);
    }
    if (!info->isGrounded && useGravity) gravity += Time::fixedDeltaTime();
    else gravity = 0;
    if (info->isFallen > 0) {
        ApplyGravity();
        if (info->isGrounded) Stand();
    }
}

void CharacterStanding::ApplyGravity() {
    Vector3 a = Vector3::down() * Time::fixedDeltaTime() * gravity * gravityForceMultiplayer;
    for (auto& r : rigs) {
        if (!r) continue;
        Transform* parent = r->transform()->parent();
        if (parent && parent->gameObject()->CompareTag("IgnoreRigidbody")) continue;
        r->AddForce(a, ForceMode::Acceleration);
    }
}

void CharacterStanding::Stand() {
    if (!rigToLift || !info) return;
    float lift = standForceCurve.Evaluate(info->shortestDistanceFromHeadToGround) * standForceMultiplier +
                 kLiftPerSpeed * rigToLift->velocity().magnitude();
    rigToLift->AddForce(Vector3::up() * lift * Time::fixedDeltaTime(), ForceMode::Acceleration);
}

}  // namespace rb
