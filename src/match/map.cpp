/*
 * Freezes a stage's moving bodies for its slide-in and later releases the same ones.
 * PrepareToTween has to run before the stage's tween starts and DoneTween after it ends; the list
 * of frozen bodies ties the two together.
 */
#include "match/map.h"

#include "platform/physics.h"
#include "weapons/unstable_platf.h"

namespace rb {

RB_REFLECT(Map, Component) {
    t.Field("id", &Map::id);
    t.Field("backgroundID", &Map::backgroundID);
    t.Field("spawnPosition", &Map::spawnPosition);
    t.Field("tweener", &Map::tweener);
    t.Op("PrepareToTween", &Map::PrepareToTween);
    t.Op("DoneTween", &Map::DoneTween);
}

void Map::PrepareToTween() {
    frozenForTween_.clear();
    for (Rigidbody* body : GetComponentsInChildren<Rigidbody>()) {
        if (body->gameObject()->name.find(kKeepBodiesNamed) != std::string::npos) continue;
        // Recorded before the flag changes: afterwards a body that was kinematic from the start
        // would look the same.
        if (!body->isKinematic) frozenForTween_.push_back(body);
        body->isKinematic = true;
    }
}

void Map::DoneTween() {
    for (Ref<Rigidbody>& ref : frozenForTween_) {
        Rigidbody* body = ref.get();
        // A platform that gives way holds itself until it is touched.
        if (!body || body->GetComponent<UnstablePlatf>()) continue;
        body->isKinematic = false;
    }
    frozenForTween_.clear();
}

}  // namespace rb
