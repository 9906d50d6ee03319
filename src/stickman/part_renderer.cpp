/*
 * Start gives the line one point per transform before the first Draw, because Draw writes points
 * by index.
 */
#include "stickman/part_renderer.h"

namespace rb {

RB_REFLECT(PartRenderer, Component) { t.Field("transforms", &PartRenderer::transforms); }

void PartRenderer::Start() {
    line = GetComponent<LineRenderer>();
    if (line) line->SetPositionCount(static_cast<int>(transforms.size()));
    Draw();
}

void PartRenderer::Update() { Draw(); }

void PartRenderer::Draw() {
    if (!line) return;
    for (std::size_t i = 0; i < transforms.size(); ++i) {
        // A missing node is skipped without shifting the others, so point i always belongs to
        // transform i.
        if (!transforms[i]) continue;
        Vector3 p = transforms[i]->position();
        line->SetPosition(static_cast<int>(i), {0, p.y, p.z});
    }
    line->SetEnabled(true);
}

}  // namespace rb
