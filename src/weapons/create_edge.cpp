#include "weapons/create_edge.h"

#include "platform/physics.h"
#include "platform/render.h"

namespace rb {

RB_REFLECT(CreateEdge, Component) { t.Field("colDepth", &CreateEdge::colDepth); }

// Made as the object is made; a camera further on in the same scene has woken by the first frame.
void CreateEdge::Awake() { built_ = Build(); }

void CreateEdge::Start() {
    if (built_) return;
    built_ = Build();
    if (!built_) Debug::LogWarning("CreateEdge on '" + gameObject()->name + "': the scene has no main camera, so the arena has no edges");
}

bool CreateEdge::Build() {
    Camera* cam = Camera::main();
    if (!cam) return false;
    // The view's size at depth 0: exact for the orthographic camera.
    float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
    Vector3 corner = cam->ScreenToWorldPoint({0, 0, 0});
    screenSize.x = Vector3::Distance(corner, cam->ScreenToWorldPoint({w, 0, 0})) * 0.5f;
    screenSize.y = Vector3::Distance(corner, cam->ScreenToWorldPoint({0, h, 0})) * 0.5f;
    const float sx = screenSize.x, sy = screenSize.y, d = colDepth;

    auto wall = [this](const char* name, Vector3 scale, Vector3 at) {
        GameObject* go = GameObject::Create(name, transform());
        go->SetLayer(kEdgeLayer);
        go->AddComponent<BoxCollider>();
        go->transform()->SetLocalPosition(at);
        go->transform()->SetLocalScale(scale);
        return go->transform();
    };
    topCollider = wall("Top", {kAcross, d, 2 * sx}, {0, kCapReach * sy + d / 2, 0});
    bottomCollider = wall("Bottom", {kAcross, d, 2 * sx}, {0, -kCapReach * sy - d / 2, 0});
    // +z is the screen's left: each side wall is named for the side of the screen it stands on.
    rightCollider = wall("Right", {kAcross, kSideHeight * sy, d}, {0, 0, -sx - d / 2});
    leftCollider = wall("Left", {kAcross, kSideHeight * sy, d}, {0, 0, sx + d / 2});
    bottomCollider->gameObject()->tag = kKillTag;
    return true;
}

}  // namespace rb
