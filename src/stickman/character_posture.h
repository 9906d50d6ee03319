// The five posture components that carry a stickman like a puppet on a string: the lift on one
// upper body over the head's height, growing extra gravity in the air and knee forces on the
// ground (standing); a horizontal push on a knee along the legs' lean (balance); the hip's turn
// toward the facing side (rotation); the leg swing and arm pull while running (step); and the
// pinning of nodes to the arena plane after each frame (stay in dimension).
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

class CharacterBalance : public Component {
    RB_TYPE(CharacterBalance)
public:
    Ref<CharacterInformation> info;
    Ref<Rigidbody> leftKnee, rightKnee;
    Ref<Rigidbody> leftLeg, rightLeg;
    float balanceForce = 1;

    void Update() override;
    void StayBalanced();
};

class CharacterRotation : public Component {
    RB_TYPE(CharacterRotation)
public:
    Vector3 targetPosition;
    bool lookingRight = false;
    float rotationForce = 0;
    Ref<Rigidbody> hip;
    Ref<Transform> headSlot;

    void Update() override;
};

class CharacterStanding : public Component {
    RB_TYPE(CharacterStanding)
public:
    Ref<Rigidbody> rigToLift;
    AnimationCurve standForceCurve;
    float standForceMultiplier = 1;
    float gravityForceMultiplayer = 1;
    float gravity = 0;
    Ref<Rigidbody> duckRig;
    std::vector<Ref<Rigidbody>> rigs;
    bool useGravity = true;
    Ref<ConstantForce> leftKneeForce, rightKneeForce;
    Ref<CharacterInformation> info;

    void Start() override;
    void FixedUpdate() override;
    void Stand();
    void ApplyGravity();
};

class CharacterStep : public Component {
    RB_TYPE(CharacterStep)
public:
    Ref<Rigidbody> leftLeg, rightLeg;
    Ref<Rigidbody> leftElbow, leftHand, rightElbow, rightHand;
    Ref<CharacterJoint> leftKnee, rightKnee;
    float torque = 0;
    float force = 0;
    Ref<CharacterInformation> info;
    Ref<Transform> hip;
    float legAngle = 70;
    float switchTime = 0.3f;
    float counter = 0;
    float side = 1;
    bool running = false;

    void Update() override;
    void PlayRunAnimation();
    void StopRunAnimation();
};

class CharacterStayInDimension : public Component {
    RB_TYPE(CharacterStayInDimension)
public:
    enum class Type { position = 0, rotation = 1, positionAndRotation = 2 };
    Type type = Type::position;

    void LateUpdate() override;
    // The pinning itself, for callers that must pin outside the frame's late work.
    void Pin();
};

RB_ENUM_NAMES(CharacterStayInDimension::Type, "position", "rotation", "positionAndRotation")

}  // namespace rb
