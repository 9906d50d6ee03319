// A platform that gives way: held in place until a body part or a projectile first touches it, it
// falls a moment later and is not put back. Only enabling its object again holds it once more,
// wherever it is then. A platform that falls passes through the arena's edges and out of sight.
#pragma once

#include "platform/core.h"

namespace rb {

class UnstablePlatf : public Component {
    RB_TYPE(UnstablePlatf)
public:
    // Runtime state
    bool tryingToDrop = false;  // true from the first touch on
    RoutineHandle coroDrop;

    void OnEnable() override;
    void OnCollisionEnter(const Collision& c) override;

    // Marks the platform as giving way at once and lets it fall `after` seconds later.
    Routine Drop(float after);

    // Time between the first touch and the fall: long enough to jump off.
    static constexpr float kGiveWayAfter = 0.8f;

private:
    void FallThroughEdges();
};

}  // namespace rb
