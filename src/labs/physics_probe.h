// The probe of the "PhysicsSandbox" scene: launches a body at start and reports what the bodies
// it watches do, so a headless run of the sandbox shows the facility at work.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"

namespace rb {

class PhysicsProbe : public Component {
    RB_TYPE(PhysicsProbe)
public:
    std::vector<Ref<Rigidbody>> watched;
    Ref<Rigidbody> projectile;  // given launchVelocity at start
    Vector3 launchVelocity;

    void Start() override;
    void Update() override;
};

}  // namespace rb
