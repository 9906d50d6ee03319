// The arena's edges: four invisible walls on the edge layer, made once from the main camera's view
// when the object is made (the scene puts it at the view's centre). The side walls' inner faces lie
// on the view's left and right borders; the top and bottom walls' a quarter of the half-height
// beyond its top and bottom. The bottom wall is deadly: it removes projectiles and kills the
// fighters who fall onto it.
#pragma once

#include "platform/core.h"

namespace rb {

class CreateEdge : public Component {
    RB_TYPE(CreateEdge)
public:
    // Scene fields
    float colDepth = 4;  // thickness of the walls

    // Runtime state
    Vector2 screenSize;  // half the view's width and half its height, world units
    Ref<Transform> topCollider, bottomCollider, leftCollider, rightCollider;

    void Awake() override;
    void Start() override;

    // The collision layer of the walls.
    static constexpr int kEdgeLayer = 13;
    // What the bottom wall carries, so that what touches it is removed.
    static constexpr const char* kKillTag = "KillOnTouch";
    // The walls reach this far across the arena's plane, centred on it.
    static constexpr float kAcross = 100;
    // The side walls stand this many half-heights tall, centred on the view.
    static constexpr float kSideHeight = 3;
    // The top and bottom walls' inner faces lie this many half-heights from the centre.
    static constexpr float kCapReach = 1.25f;

private:
    // False (nothing made) while the scene has no main camera.
    bool Build();
    bool built_ = false;
};

}  // namespace rb
