/*
 * Gives the projectile its velocity once, then each frame reduces the watched bodies to a lowest
 * height and a greatest speed and publishes them with the world's body count and the projectile's
 * z.
 */
#include "labs/physics_probe.h"

#include "engine/physics/physics_world.h"

namespace rb {

RB_REFLECT(PhysicsProbe, Component) {
    t.Field("watched", &PhysicsProbe::watched);
    t.Field("projectile", &PhysicsProbe::projectile);
    t.Field("launchVelocity", &PhysicsProbe::launchVelocity);
}

void PhysicsProbe::Start() {
    if (projectile) projectile->SetVelocity(launchVelocity);
}

void PhysicsProbe::Update() {
    float lowest = Mathf::Infinity, fastest = 0;
    for (const Ref<Rigidbody>& r : watched) {
        if (!r) continue;
        lowest = std::min(lowest, r->position().y);
        fastest = std::max(fastest, r->velocity().magnitude());
    }
    Application::SetProbe("physics_bodies", static_cast<double>(PhysicsWorld::Get().bodyCount()));
    // With no body to watch the height is still infinity, so the probe is not written.
    if (std::isfinite(lowest)) Application::SetProbe("physics_lowest_y", lowest);
    Application::SetProbe("physics_fastest", fastest);
    if (projectile) Application::SetProbe("physics_projectile_z", projectile->position().z);
}

}  // namespace rb
