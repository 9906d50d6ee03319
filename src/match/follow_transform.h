// Keeps its object on top of another: each frame its world position becomes the followed node's
// (rotation and scale untouched). Nothing happens while there is no node to follow.
#pragma once

#include "platform/core.h"

namespace rb {

class FollowTransform : public Component {
    RB_TYPE(FollowTransform)
public:
    // Scene fields
    Ref<Transform> transformToFollow;

    void Update() override;
};

}  // namespace rb
