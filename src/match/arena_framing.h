// Frames the arena on any screen shape: the camera's bottom edge stays just under the floor, so the
// band beneath the floor's top (where the control panel sits) keeps its share of the screen, and
// the arena's width between its walls always fits. A screen narrower than the arena's shape sees
// more sky instead of losing the walls; a wider one sees the floor run on past the walls, as the
// stages draw it. Sits on the camera; nothing else moves that camera.
#pragma once

#include "platform/core.h"

namespace rb {

class ArenaFraming : public Component {
    RB_TYPE(ArenaFraming)
public:
    // Scene fields
    float halfWidth = 8.25f;   // the walls' outer faces, in world units from the arena's middle
    float viewBottom = -2;     // the world height at the screen's bottom edge
    float minSize = 6;         // half the view's height on screens wide enough for the arena

    // The camera's half height for a screen of this aspect (width / height).
    float SizeFor(float aspect) const;
    void Apply();

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace rb
