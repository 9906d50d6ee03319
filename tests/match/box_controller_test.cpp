// The three-wall frame around a view seen along z: where each wall goes and how thick it is.
#include "match/box_controller.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "support/support.h"

namespace rb::test {
namespace {

using Frame = World;

// The default 1280 x 720 view, orthographic with half height 5, from (2, 3, -10) looking along +z:
// half the width is 5 × 16 / 9.
TEST_F(Frame, WallsStandOnTheViewsBordersAtTheirDepth) {
    GameObject* cam = GameObject::Create("Main Camera");
    // The controller looks for the main camera, so this tag has to be in place before the holder
    // wakes.
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({2, 3, -10});
    cam->AddComponent<Camera>()->orthographicSize = 5;
    struct Wall {
        const char* name;
        Vector3 position, scale;
    };
    // With sx = 5 × 16 / 9 = 8.889 and d = 1.5, the right wall's centre is at x = 2 + 8.889 + 0.75
    // = 11.639. Its inner face is then at 10.889, exactly on the view's border. The bottom wall's
    // centre is at y = -2.75, which puts its top face at -2.
    const float sx = 5.0f * 16 / 9, d = 1.5f;
    const Wall walls[] = {
        {"Right", {2 + sx + d / 2, 3, 7}, {d, 10, d}},
        {"Left", {2 - sx - d / 2, 3, 7}, {d, 10, d}},
        {"Bottom", {2, 3 - 5 - d / 2, 7}, {2 * sx, d, d}},
    };
    // Filled in the order of the table, so that made[i] is checked against walls[i] below.
    std::vector<GameObject*> made;
    for (const Wall& w : walls) {
        GameObject* go = GameObject::Create(w.name);
        go->AddComponent<BoxCollider>();
        made.push_back(go);
    }
    GameObject* holder = GameObject::Create("Frame");
    holder->SetActive(false);  // set up before it wakes
    auto* box = holder->AddComponent<BoxController>();
    box->colDepth = d;
    box->zPosition = 7;
    box->rightCollider = made[0]->transform();
    box->leftCollider = made[1]->transform();
    box->bottomCollider = made[2]->transform();
    // Waking the holder does the whole layout: the checks follow with no frame in between.
    holder->SetActive(true);

    EXPECT_NEAR(box->screenSize.x, sx, 1e-3f);
    EXPECT_NEAR(box->screenSize.y, 5, 1e-3f);
    EXPECT_EQ(box->cameraPos, (Vector3{2, 3, -10}));
    // Positions are compared in world space and scales locally, although the walls now hang under
    // the holder. Both match the table because the holder keeps its default transform.
    for (std::size_t i = 0; i < made.size(); ++i) {
        Transform* t = made[i]->transform();
        EXPECT_EQ(t->parent(), holder->transform()) << walls[i].name;
        EXPECT_LT(Vector3::Distance(t->position(), walls[i].position), 1e-3f) << walls[i].name;
        EXPECT_LT(Vector3::Distance(t->localScale(), walls[i].scale), 1e-3f) << walls[i].name;
    }
}

// Only the bottom wall is assigned; the side walls stay unset, and waking must cope with that too.
TEST_F(Frame, WithoutACameraTheWallsStayPut) {
    GameObject* wall = GameObject::Create("Bottom");
    wall->transform()->SetPosition({1, 1, 1});
    GameObject* holder = GameObject::Create("Frame");
    holder->SetActive(false);
    holder->AddComponent<BoxController>()->bottomCollider = wall->transform();
    holder->SetActive(true);
    EXPECT_EQ(wall->transform()->position(), (Vector3{1, 1, 1}));
    EXPECT_TRUE(log->Warned("no main camera"));
}

}  // namespace
}  // namespace rb::test
