#include "stickman/character_balance.h"

#include "stickman/character_information.h"

namespace rb {

namespace {
// The knee push per unit of the legs' lean (a sum of two unit axes, so at most 2); the scene's
// balanceForce is the tuning that scales it.
constexpr float kBalancePush = 10000.0f;
}  // namespace

RB_REFLECT(CharacterBalance, Component) {
    t.Field("info", &CharacterBalance::info);
    t.Field("leftKnee", &CharacterBalance::leftKnee);
    t.Field("rightKnee", &CharacterBalance::rightKnee);
    t.Field("leftLeg", &CharacterBalance::leftLeg);
    t.Field("rightLeg", &CharacterBalance::rightLeg);
    t.Field("balanceForce", &CharacterBalance::balanceForce);
}

void CharacterBalance::Update() {
    if (info && info->isFallen > 0 && info->isGrounded) StayBalanced();
}

void CharacterBalance::StayBalanced() {
    if (!leftLeg || !rightLeg) return;
    Vector3 lu = leftLeg->transform()->up(), ru = rightLeg->transform()->up();
    // The knee of the more upright leg; the right one on a tie.
    Rigidbody* knee = Vector3::Angle(lu, Vector3::up()) < Vector3::Angle(ru, Vector3::up()) ? leftKnee.get() : rightKnee.get();
    if (!knee) return;
    Vector3 s = lu + ru;
    Vector3 h{s.x, 0, s.z};
    knee->AddForce(h * kBalancePush * balanceForce * Time::deltaTime(), ForceMode::Acceleration);
}

}  // namespace rb
