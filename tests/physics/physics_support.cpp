/*
 * Gives the physics tests bodies at known places and a clock that moves when they call Steps. The
 * builders set the position before they add the collider and the Rigidbody, so a body starts where
 * the test wants it. ContactRecorder turns collision callbacks into log entries stamped with the
 * frame count, which tests then count by kind and partner name.
 */
#include "physics_support.h"

namespace rb::test {

RB_REFLECT(ContactRecorder, Component) {}

void ContactRecorder::Add(char kind, const Collision& c) {
    Entry e{kind, Time::frameCount(), c.gameObject ? c.gameObject->name : "?", c.contactCount(), {}, {},
            c.relativeVelocity, c.rigidbody != nullptr};
    // An event may carry no contact points; normal and point then keep their defaults.
    if (c.contactCount() > 0) {
        e.normal = c.GetContact(0).normal;
        e.point = c.GetContact(0).point;
    }
    log.push_back(e);
}

int ContactRecorder::Count(char kind, const std::string& other) const {
    int n = 0;
    for (const Entry& e : log)
        if (e.kind == kind && (other.empty() || e.other == other)) ++n;
    return n;
}

void PhysicsTest::Steps(int n) {
    for (int i = 0; i < n; ++i) {
        Runtime::Get().Frame(1.0 / 60.0);
        ++steps_;
    }
}

GameObject* PhysicsTest::Floor(float top, float halfWidth) {
    GameObject* g = GameObject::Create("Floor");
    // The slab is 1 thick, so its centre lies half a unit below the wanted surface.
    g->transform()->SetPosition({0, top - 0.5f, 0});
    g->AddComponent<BoxCollider>()->size = {2 * halfWidth, 1, 2 * halfWidth};
    return g;
}

GameObject* PhysicsTest::Ball(const std::string& name, Vector3 pos, float radius, float mass) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->AddComponent<SphereCollider>()->radius = radius;
    g->AddComponent<Rigidbody>()->mass = mass;
    return g;
}

GameObject* PhysicsTest::Box(const std::string& name, Vector3 pos, Vector3 size, float mass) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetPosition(pos);
    g->AddComponent<BoxCollider>()->size = size;
    g->AddComponent<Rigidbody>()->mass = mass;
    return g;
}

}  // namespace rb::test
