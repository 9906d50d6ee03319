/*
 * While running, each frame turns the two legs opposite ways about the hip's right axis and pushes
 * the arm bodies along the hip's forward, as accelerations scaled by the frame time. The sign in
 * side flips once the legs have spread far enough, which makes the motion alternate.
 * PlayRunAnimation and StopRunAnimation apply no force themselves: they set the flag that Update
 * reads and the stiffness of the knees.
 */
#include "stickman/character_step.h"

#include "stickman/character_information.h"

namespace rb {

namespace {
// The legs keep swinging this long after leaving the ground, so a run carries over small hops.
constexpr float kSwingAfterGround = 0.5f;
// The legs switch only on (or within a moment of) the ground.
constexpr float kSwitchAfterGround = 0.1f;
// Running, the knees spring back hard toward straight; at rest they are nearly loose.
constexpr SoftJointLimitSpring kRunKneeSpring{40, 5};
constexpr SoftJointLimitSpring kRestKneeSpring{4, 0};
}  // namespace

RB_REFLECT(CharacterStep, Component) {
    t.Field("leftLeg", &CharacterStep::leftLeg);
    t.Field("rightLeg", &CharacterStep::rightLeg);
    t.Field("leftElbow", &CharacterStep::leftElbow);
    t.Field("leftHand", &CharacterStep::leftHand);
    t.Field("rightElbow", &CharacterStep::rightElbow);
    t.Field("rightHand", &CharacterStep::rightHand);
    t.Field("leftKnee", &CharacterStep::leftKnee);
    t.Field("rightKnee", &CharacterStep::rightKnee);
    t.Field("torque", &CharacterStep::torque);
    t.Field("force", &CharacterStep::force);
    t.Field("info", &CharacterStep::info);
    t.Field("hip", &CharacterStep::hip);
    t.Field("legAngle", &CharacterStep::legAngle);
    t.Field("switchTime", &CharacterStep::switchTime);
    t.Field("side", &CharacterStep::side);
    t.Op("PlayRunAnimation", &CharacterStep::PlayRunAnimation);
    t.Op("StopRunAnimation", &CharacterStep::StopRunAnimation);
}

void CharacterStep::Update() {
    if (!info) return;
    // Death ends the run for good: only a new PlayRunAnimation sets the flag again.
    if (!info->isAlive) {
        running = false;
        return;
    }
    float dt = Time::deltaTime();
    // The count also goes on at rest, so a run begun after a pause can switch legs as soon as
    // their spread allows.
    counter += dt;
    if (running && info->sinceGrounded < kSwingAfterGround && hip) {
        Vector3 right = hip->right();
        if (leftLeg) leftLeg->AddTorque(right * dt * side * torque, ForceMode::Acceleration);
        if (rightLeg) rightLeg->AddTorque(-right * dt * side * torque, ForceMode::Acceleration);
        Vector3 pull = hip->forward() * dt * force;
        for (Rigidbody* arm : {leftElbow.get(), leftHand.get(), rightElbow.get(), rightHand.get()})
            if (arm) arm->AddForce(pull, ForceMode::Acceleration);
    }
    // The time floor stops the legs from flipping straight back while they are still wide apart:
    // after a switch at 75 degrees, with the default limit of 70, the next must wait more than 0.3
    // s.
    if (leftLeg && rightLeg && running && counter > switchTime && info->sinceGrounded < kSwitchAfterGround &&
        Vector3::Angle(rightLeg->transform()->up(), leftLeg->transform()->up()) > legAngle) {
        counter = 0;
        side = -side;
    }
}

void CharacterStep::PlayRunAnimation() {
    running = true;
    for (CharacterJoint* k : {leftKnee.get(), rightKnee.get()})
        if (k) k->twistLimitSpring = kRunKneeSpring;
}

void CharacterStep::StopRunAnimation() {
    running = false;
    for (CharacterJoint* k : {leftKnee.get(), rightKnee.get()})
        if (k) k->twistLimitSpring = kRestKneeSpring;
}

}  // namespace rb
