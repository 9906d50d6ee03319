// A ground/wall sensor on one body part. Contacts with objects tagged "Ground" count: up to 75° from
// up is ground, up to 95° a wall, steeper (ceilings, undersides) is ignored.
#pragma once

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class CharacterInformation;

class PartCheckCollision : public Component {
    RB_TYPE(PartCheckCollision)
public:
    // Scene fields
    Ref<CharacterInformation> info;
    bool isVitalPart = false;

    // Runtime state
    bool isGrounded = false;
    Vector3 collisionPosition;  // where the last ground contact touched
    bool JustSwitched = false;  // a ground report came since the last step

    void Start() override;
    // A sensor stays grounded for exactly one step after its last ground report.
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& c) override { Sense(c); }
    void OnCollisionStay(const Collision& c) override { Sense(c); }
    void Sense(const Collision& c);

    static constexpr float kGroundAngle = 75.0f;
    static constexpr float kWallAngle = 95.0f;
};

}  // namespace rb
