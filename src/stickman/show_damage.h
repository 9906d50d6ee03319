// Floating damage numbers over the stickman that was hit, in the interface's reference layout.
#pragma once

#include <vector>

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
    // A number that lands where a recent one still stands steps up beside it, so hits that land
    // together read one by one.
    void Show(int damage, bool isCritical, Vector2 position);
    // Screen pixels (origin bottom left) to the reference layout (origin at the centre), scaled as
    // the widget toolkit scales it to that screen, so a number stands over its hit on any shape.
    static Vector2 ScreenToLayout(Vector2 screen, int screenWidth, int screenHeight);
    // Where a number landing at `position` goes, given where the recent ones landed.
    static Vector2 Spread(Vector2 position, const std::vector<Vector2>& recent);

    // Runtime state: where the numbers of the last moments landed, and when.
    struct Landed {
        Vector2 at;
        float time = 0;
    };
    std::vector<Landed> recent;
};

}  // namespace rb
