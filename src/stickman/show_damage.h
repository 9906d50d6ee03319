// Floating damage numbers over the stickman that was hit, in the interface's reference layout.
#pragma once

#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"

namespace rb {

class ShowDamage : public Component {
    RB_TYPE(ShowDamage)
public:
    // Scene fields
    Ref<UILabel> sampleLabel;
    Vector2 moveAmount{40, 120};
    float rotateMin = 0, rotateMax = 0;
    float duration = 1;
    Ref<Camera> gameMainCamera;

    // A hit of `damage` at a world position: the number shown is the damage rounded half to even,
    // larger and yellow for a head shot.
    void OnTakeDamage(float damage, bool isHeadshot, Vector3 worldPosition);
    void Show(int damage, bool isCritical, Vector2 position);
    // Screen pixels (origin bottom left) to the 1280 × 720 reference layout (origin at the centre).
    static Vector2 ScreenToLayout(Vector2 screen, int screenWidth, int screenHeight);
};

}  // namespace rb
