// Pins a node to the arena plane (x = 0) after each frame's work: its position, its rotation (kept
// facing along the plane), or both.
#pragma once

#include "platform/core.h"

namespace rb {

class CharacterStayInDimension : public Component {
    RB_TYPE(CharacterStayInDimension)
public:
    enum class Type { position = 0, rotation = 1, positionAndRotation = 2 };

    // Scene fields
    Type type = Type::position;

    void LateUpdate() override;
    // The pinning itself, for callers that must pin outside the frame's late work.
    void Pin();
};

RB_ENUM_NAMES(CharacterStayInDimension::Type, "position", "rotation", "positionAndRotation")

}  // namespace rb
