// Carries a stickman like a puppet on a string: the lift on one upper body over the head's height
// above the ground, a growing extra gravity in the air, and knee forces while on the ground.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

class CharacterStanding : public Component {
    RB_TYPE(CharacterStanding)
public:
    // Scene fields
    Ref<Rigidbody> rigToLift;
    AnimationCurve standForceCurve;
    float standForceMultiplier = 1;
    float gravityForceMultiplayer = 1;
    Ref<Rigidbody> duckRig;
    bool useGravity = true;
    Ref<ConstantForce> leftKneeForce, rightKneeForce;
    Ref<CharacterInformation> info;

    // Runtime state
    float gravity = 0;  // seconds of extra gravity gathered in the air
    std::vector<Ref<Rigidbody>> rigs;

    void Start() override;
    void FixedUpdate() override;
    void Stand();
    void ApplyGravity();
};

}  // namespace rb
