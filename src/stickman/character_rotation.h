// Turns the hip toward the facing side and flips the head picture with it.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterRotation : public Component {
    RB_TYPE(CharacterRotation)
public:
    // Scene fields
    bool lookingRight = false;
    float rotationForce = 0;
    Ref<Rigidbody> hip;
    Ref<Transform> headSlot;

    void Update() override;
};

}  // namespace rb
