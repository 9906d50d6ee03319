/*
 * Recomputes the camera's orthographic size from its aspect, then its height from that size, on
 * waking and every late update; both come from the fields alone, so repeated runs don't drift.
 */
#include "match/arena_framing.h"

#include <algorithm>

#include "platform/render.h"

namespace rb {

RB_REFLECT(ArenaFraming, Component) {
    t.Field("halfWidth", &ArenaFraming::halfWidth);
    t.Field("viewBottom", &ArenaFraming::viewBottom);
    t.Field("minSize", &ArenaFraming::minSize);
}

float ArenaFraming::SizeFor(float aspect) const {
    if (aspect <= 0) return minSize;
    // Half the view's width is size times aspect: with the defaults, aspect 1 needs 8.25, while
    // aspect 2 needs only 4.125 and minSize's 6 wins.
    return std::max(minSize, halfWidth / aspect);
}

void ArenaFraming::Apply() {
    auto* cam = GetComponent<Camera>();
    if (!cam) return;
    cam->orthographicSize = SizeFor(cam->aspect());
    Vector3 p = transform()->position();
    // Needs the size set just above: at size 6 the centre goes to y = 4, leaving the bottom edge
    // at -2.
    p.y = viewBottom + cam->orthographicSize;
    transform()->SetPosition(p);
}

void ArenaFraming::Awake() { Apply(); }
// After every Update, so a resized window is framed before it is drawn.
void ArenaFraming::LateUpdate() { Apply(); }

}  // namespace rb
