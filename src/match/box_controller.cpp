/*
 * Measures the main camera's view in world units by turning three screen corners into world
 * points, then sets the walls just outside it. This happens once, in Awake, so later camera moves
 * or a resized screen do not shift them. With no main camera the walls are still taken as children
 * but not moved.
 */
#include "match/box_controller.h"

#include "platform/render.h"

namespace rb {

RB_REFLECT(BoxController, Component) {
    t.Field("colDepth", &BoxController::colDepth);
    t.Field("zPosition", &BoxController::zPosition);
    t.Field("bottomCollider", &BoxController::bottomCollider);
    t.Field("leftCollider", &BoxController::leftCollider);
    t.Field("rightCollider", &BoxController::rightCollider);
}

void BoxController::Awake() {
    for (const Ref<Transform>& wall : {bottomCollider, leftCollider, rightCollider})
        if (wall) wall->SetParent(transform());
    Camera* cam = Camera::main();
    if (!cam) {
        Debug::LogWarning("BoxController on '" + gameObject()->name + "': the scene has no main camera, so the walls stay where they are");
        return;
    }
    cameraPos = cam->transform()->position();
    float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
    auto flat = [](Vector3 p) { return Vector2{p.x, p.y}; };
    Vector2 corner = flat(cam->ScreenToWorldPoint({0, 0, 0}));
    // Half the distance between two corners: 16 units across give 8.
    screenSize.x = Vector2::Distance(corner, flat(cam->ScreenToWorldPoint({w, 0, 0}))) * 0.5f;
    screenSize.y = Vector2::Distance(corner, flat(cam->ScreenToWorldPoint({0, h, 0}))) * 0.5f;
    const float sx = screenSize.x, sy = screenSize.y, d = colDepth;
    const Vector3 c = cameraPos;
    // The centre lies half a thickness beyond the edge, so the inner face meets it: with c.x = 0,
    // sx = 8 and d = 4 the centre is at 10 and the face at 8.
    Place(rightCollider.get(), {d, 2 * sy, d}, {c.x + sx + d / 2, c.y, zPosition});
    Place(leftCollider.get(), {d, 2 * sy, d}, {c.x - sx - d / 2, c.y, zPosition});
    Place(bottomCollider.get(), {2 * sx, d, d}, {c.x, c.y - sy - d / 2, zPosition});
}

void BoxController::Place(Transform* wall, Vector3 scale, Vector3 position) {
    if (!wall) return;
    wall->SetLocalScale(scale);
    wall->SetPosition(position);
}

}  // namespace rb
