// The stickman's aim: a target node the controllers move, and the direction toward it.
#pragma once

#include "platform/core.h"

namespace rb {

class AimHelper : public Component {
    RB_TYPE(AimHelper)
public:
    // Scene fields
    Ref<Transform> aimTarget;
    Ref<Transform> aimPosition;
    float aimAccuracy = 3;  // how far from this node a joystick puts the target

    // The unit vector from this node to the target.
    Vector3 Value() const;
    void TargetAim(Vector3 targetPosition);
    void JoystickAim(Vector2 value);
};

}  // namespace rb
