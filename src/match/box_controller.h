// A frame of three walls (bottom, left, right; no top) around the main camera's view as seen along
// the z axis, placed once when the object is made, at the depth zPosition. The walls are objects of
// the template, taken under this object.
#pragma once

#include "platform/core.h"

namespace rb {

class BoxController : public Component {
    RB_TYPE(BoxController)
public:
    // Scene fields
    float colDepth = 4;   // thickness of the walls
    float zPosition = 0;  // the depth the walls stand at
    Ref<Transform> bottomCollider, leftCollider, rightCollider;

    // Runtime state
    Vector2 screenSize;   // half the view's width and half its height, in x and y only
    Vector3 cameraPos;    // the main camera's position when the walls were placed

    void Awake() override;

private:
    void Place(Transform* wall, Vector3 scale, Vector3 position);
};

}  // namespace rb
