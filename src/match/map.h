// A stage: the component at the root of a stage template, with its id, its group (the background it
// shows), the fighters' spawn points and the tween that slides it in at a wave change. Walkable
// geometry carries the tag "Ground"; a body whose object name contains "Bomb" is left alone by the
// slide-in.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/physics.h"
#include "platform/widgets.h"

namespace rb {

class Map : public Component {
    RB_TYPE(Map)
public:
    // Scene fields
    int id = 0;
    int backgroundID = 0;                     // index into Game::bgSprites; also the stage's group
    std::vector<Ref<Transform>> spawnPosition;  // one per fighter slot; four are used
    Ref<TweenPosition> tweener;               // on the stage's root

    // The whole stage moves with its tween as one piece: every body is made kinematic...
    void PrepareToTween();
    // ...and dynamic again once it has arrived, but for platforms that give way (UnstablePlatf),
    // which hold themselves until they are touched, and for bodies the stage made kinematic itself
    // (a saw's carriage): only what the slide-in froze is let go.
    void DoneTween();

    // Bodies on objects whose names contain this are never switched.
    static constexpr const char* kKeepBodiesNamed = "Bomb";

private:
    // Runtime state
    std::vector<Ref<Rigidbody>> frozenForTween_;  // dynamic bodies PrepareToTween made kinematic
};

}  // namespace rb
