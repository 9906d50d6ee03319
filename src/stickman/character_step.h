// The run: while running, the legs swing in turn (switching when they are far enough apart on the
// ground) and the arms are pulled along the facing.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

class CharacterStep : public Component {
    RB_TYPE(CharacterStep)
public:
    // Scene fields
    Ref<Rigidbody> leftLeg, rightLeg;
    Ref<Rigidbody> leftElbow, leftHand, rightElbow, rightHand;
    Ref<CharacterJoint> leftKnee, rightKnee;
    float torque = 0;
    float force = 0;
    Ref<CharacterInformation> info;
    Ref<Transform> hip;
    float legAngle = 70;
    float switchTime = 0.3f;
    float side = 1;  // the legs' swing direction, flipped at each switch

    // Runtime state
    float counter = 0;  // seconds since the legs last switched
    bool running = false;

    void Update() override;
    void PlayRunAnimation();
    void StopRunAnimation();
};

}  // namespace rb
