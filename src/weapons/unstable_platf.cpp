#include "weapons/unstable_platf.h"

#include "platform/physics.h"
#include "stickman/character_part.h"
#include "weapons/bullet.h"
#include "weapons/create_edge.h"

namespace rb {

RB_REFLECT(UnstablePlatf, Component) {}

namespace {
// A shot removes itself in its own report of the contact, which may come before this side's; its
// components are then already marked destroyed, but it did touch the platform.
bool IsShot(const GameObject& go) {
    for (const auto& c : go.components())
        if (dynamic_cast<const Bullet*>(c.get())) return true;
    return false;
}
}  // namespace

void UnstablePlatf::OnEnable() {
    tryingToDrop = false;
    if (auto* body = GetComponent<Rigidbody>()) body->isKinematic = true;
}

void UnstablePlatf::OnCollisionEnter(const Collision& c) {
    if (tryingToDrop || !c.gameObject) return;
    if (c.gameObject->GetComponent<CharacterPart>() || IsShot(*c.gameObject))
        coroDrop = StartRoutine(Drop(kGiveWayAfter), "platform gives way");
}

Routine UnstablePlatf::Drop(float after) {
    tryingToDrop = true;
    co_await Wait(after);
    auto* body = GetComponent<Rigidbody>();
    if (!body) co_return;
    body->isKinematic = false;
    FallThroughEdges();
}

// The arena's edges keep fighters, weapons and shots in view; a stage piece that gives way falls
// out of the fight instead of coming to rest on the bottom edge, where it would hold up whoever
// rode it down just below the view.
void UnstablePlatf::FallThroughEdges() {
    std::vector<Collider*> mine = GetComponentsInChildren<Collider>(true);
    for (CreateEdge* edge : FindObjectsOfType<CreateEdge>())
        for (Transform* wall : {edge->topCollider.get(), edge->bottomCollider.get(), edge->leftCollider.get(), edge->rightCollider.get()})
            if (Collider* w = wall ? wall->GetComponent<Collider>() : nullptr)
                for (Collider* c : mine) Physics::IgnoreCollision(c, w);
}

}  // namespace rb
