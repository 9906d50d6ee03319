// Keeps a standing stickman over its feet: a horizontal push on the knee of the more upright leg,
// along the legs' lean.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

class CharacterBalance : public Component {
    RB_TYPE(CharacterBalance)
public:
    // Scene fields
    Ref<CharacterInformation> info;
    Ref<Rigidbody> leftKnee, rightKnee;
    Ref<Rigidbody> leftLeg, rightLeg;
    float balanceForce = 1;

    void Update() override;
    void StayBalanced();
};

}  // namespace rb
