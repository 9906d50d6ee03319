// Ray casts and sphere overlaps: layer masks, what they report, and that they see the world as
// game code left it.
#include <algorithm>

#include "physics_support.h"

namespace rb::test {

using Queries = PhysicsTest;

namespace {
// A static box without a Rigidbody, 0.5 deep, so a ray along +z meets its face at z - 0.25: a wall
// at 2 is hit at 1.75.
GameObject* Wall(const std::string& name, float z, int layer) {
    GameObject* g = GameObject::Create(name);
    g->SetLayer(layer);
    g->transform()->SetPosition({0, 0, z});
    g->AddComponent<BoxCollider>()->size = {1, 1, 0.5f};
    return g;
}
}  // namespace

TEST_F(Queries, ARaySeesOnlyTheMaskedLayers) {
    Wall("near", 2, 0);
    Wall("fighter", 4, 9);
    Wall("edge", 6, 13);
    // The three walls stand in one line, so the mask decides which is nearest. With layers 9 and
    // 13 the ray passes "near" and stops at "fighter", 3.75 away; with layer 5 it passes them all.
    struct Case {
        int mask;
        const char* expected;  // nullptr: no hit
        float distance;
    } cases[] = {
        {Physics::AllLayers, "near", 1.75f}, {1 << 0, "near", 1.75f},          {1 << 9, "fighter", 3.75f},
        {1 << 13, "edge", 5.75f},            {(1 << 9) | (1 << 13), "fighter", 3.75f}, {1 << 5, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100, c.mask);
        // This has to stop the test on a mismatch, since the checks below read the collider of the
        // hit.
        ASSERT_EQ(got, c.expected != nullptr) << "mask " << c.mask;
        // The form without a hit result must agree with the one that fills it.
        EXPECT_EQ(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100.0f, c.mask), got);
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
        EXPECT_EQ(hit.rigidbody, nullptr);
        // With no body in the hit, its transform is the collider's own. For a compound body it is
        // the body's, as a later test checks.
        EXPECT_EQ(hit.transform(), hit.collider->transform());
    }
    RaycastHit hit;
    // The nearest face is at 1.75, just beyond the reach of 1.7.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 1.7f)) << "short of the nearest wall";
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit));
}

TEST_F(Queries, RaycastAllListsEveryHitNearestFirstAndSkipsTheOneItStartsIn) {
    Wall("a", 2, 0);
    Wall("b", 4, 9);
    Wall("c", 6, 13);
    // The order has to come from the query: the faces are 6.75, 8.75 and 10.75 from the start.
    std::vector<RaycastHit> hits = Physics::RaycastAll(Ray({0, 0, -5}, {0, 0, 1}), 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->gameObject()->name, "a");
    EXPECT_EQ(hits[1].collider->gameObject()->name, "b");
    EXPECT_EQ(hits[2].collider->gameObject()->name, "c");
    // Starting inside "b": it is not seen, "c" is.
    RaycastHit hit;
    // The start is the centre of "b", which fills 3.75 to 4.25.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 4}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "c");
}

TEST_F(Queries, ARayReportsTheBodyAndTheChildColliderItHit) {
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({0, 0, 5});
    body->AddComponent<Rigidbody>()->useGravity = false;
    GameObject* arm = GameObject::Create("Arm", body->transform());
    arm->transform()->SetLocalPosition({0, 1, 0});
    arm->AddComponent<SphereCollider>()->radius = 0.25f;
    GameObject* leg = GameObject::Create("Leg", body->transform());
    leg->transform()->SetLocalPosition({0, -1, 0});
    leg->AddComponent<SphereCollider>()->radius = 0.25f;
    RaycastHit hit;
    // At height -1 the ray passes the arm and meets the leg's sphere at 5 - 0.25 = 4.75.
    ASSERT_TRUE(Physics::Raycast(Ray({0, -1, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Leg");
    // The collider names the child that was hit, while the body and the transform are those of the
    // parent carrying the Rigidbody.
    EXPECT_EQ(hit.rigidbody, Body(body));
    EXPECT_EQ(hit.transform(), body->transform());
    EXPECT_NEAR(hit.distance, 4.75f, 2e-3f);
}

TEST_F(Queries, AnOverlapSphereSeesOnlyTheMaskedLayers) {
    // Against a query radius of 2, a sphere of 0.5 counts up to a centre distance of 2.5.
    // "touching" is exactly there and is listed; "outside", at 2.6, is not.
    struct Placed {
        const char* name;
        Vector3 at;
        int layer;
    } placed[] = {{"centre", {0, 0, 0}, 0},   {"touching", {0, 0, 2.5f}, 0}, {"outside", {0, 0, 2.6f}, 0},
                  {"fighter", {0, 2, 0}, 10}, {"edge", {0, -2, 0}, 13}};
    for (const Placed& p : placed) {
        GameObject* g = GameObject::Create(p.name);
        g->SetLayer(p.layer);
        g->transform()->SetPosition(p.at);
        g->AddComponent<SphereCollider>()->radius = 0.5f;
    }
    // Sorted by name, so the checks do not depend on the order in which the query lists its finds.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject()->name);
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2)), (V{"centre", "edge", "fighter", "touching"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, 1 << 0)), (V{"centre", "touching"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, (1 << 10) | (1 << 13))), (V{"edge", "fighter"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 2, 1 << 4)), V{});
    // A radius of zero finds nothing, even with its point inside "centre".
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 0)), V{});
}

TEST_F(Queries, AnOverlapListsEachColliderOfACompoundBodyOnce) {
    GameObject* body = GameObject::Create("Body");
    body->AddComponent<Rigidbody>()->useGravity = false;
    for (int i = 0; i < 3; ++i) {
        GameObject* part = GameObject::Create("Part" + std::to_string(i), body->transform());
        part->transform()->SetLocalPosition({0, 0, 0.4f * static_cast<float>(i)});
        part->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    // The sphere covers z from 0.1 to 0.7. The parts end at 0.25, span 0.15 to 0.65 and start at
    // 0.55, so it reaches all three, and each must be its own entry though they share one body.
    std::vector<Collider*> got = Physics::OverlapSphere({0, 0, 0.4f}, 0.3f);
    EXPECT_EQ(got.size(), 3u);
    for (Collider* c : got) EXPECT_EQ(c->attachedRigidbody(), Body(body));
}

TEST_F(Queries, QueriesSeeWhatGameCodeMovedSinceTheLastStep) {
    GameObject* stage = GameObject::Create("Stage");
    GameObject* ledge = Wall("ledge", 3, 0);
    ledge->transform()->SetParent(stage->transform());
    // The ledge is first stepped in at its old height, so the queries below would find it there if
    // they used the state of that step.
    Steps(1);
    stage->transform()->SetPosition({0, 5, 0});
    RaycastHit hit;
    // No step has run since the move, so the query itself has to take it in.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    ASSERT_TRUE(Physics::Raycast(Ray({0, 5, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "ledge");
    // A body made this frame is seen too, and one that moved in the last step where it went.
    GameObject* ball = Ball("ball", {0, 10, 4}, 0.5f);
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "ball");
    Body(ball)->useGravity = false;
    // 60 a second for one step of 1/60 is exactly 1 up, from 10 to 11. The ball then spans 10.5 to
    // 11.5, so the ray at 10 misses and the one at 11 hits.
    Body(ball)->SetVelocity({0, 60, 0});
    Steps(1);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 10, 0}, {0, 0, 1}), hit));
    EXPECT_TRUE(Physics::Raycast(Ray({0, 11, 0}, {0, 0, 1}), hit));
}

}  // namespace rb::test
