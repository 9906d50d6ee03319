// One limb line of a stickman: a line through its nodes, flattened onto the arena plane each frame.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render.h"

namespace rb {

class PartRenderer : public Component {
    RB_TYPE(PartRenderer)
public:
    // Scene fields
    std::vector<Ref<Transform>> transforms;

    // Runtime state
    Ref<LineRenderer> line;

    void Start() override;
    void Update() override;

private:
    void Draw();
};

}  // namespace rb
