// Transforms and bodies kept in step both ways: moved parents, nested bodies, scale, reparenting,
// layers changed at run time, objects switched off and on.
#include "physics_support.h"

namespace rb::test {

using Sync = PhysicsTest;

TEST_F(Sync, StaticGeometryFollowsATweenedParent) {
    GameObject* stage = GameObject::Create("Stage");
    GameObject* platform = GameObject::Create("Platform", stage->transform());
    // The platform is 1 thick, so its top face starts at height 0 and ends at 60 * 0.05 = 3.
    platform->transform()->SetLocalPosition({0, -0.5f, 0});
    platform->AddComponent<BoxCollider>()->size = {4, 1, 4};
    Steps(1);
    // The stage slides up 3 units over a second, frame by frame, as a tween moves it.
    for (int i = 0; i < 60; ++i) {
        stage->transform()->Translate({0, 0.05f, 0});
        Steps(1);
    }
    GameObject* ball = Ball("ball", {0, 6, 0}, 0.25f);
    // The fall from 6 to 3.25 takes about 0.75 seconds, or 45 steps; the rest is for settling.
    Steps(90);
    EXPECT_NEAR(ball->transform()->position().y, 3.25f, 0.02f) << "landed on the platform where it is now";
    RaycastHit hit;
    // Off to the side, clear of the ball but still over the platform, which reaches 2 from its
    // centre.
    ASSERT_TRUE(Physics::Raycast(Ray({1.5f, 10, 1.5f}, {0, -1, 0}), hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-3f);
}

TEST_F(Sync, NestedBodiesWriteBackParentsFirst) {
    GameObject* hip = Box("Hip", {0, 3, 0}, {0.4f, 0.3f, 0.3f});
    GameObject* thigh = Box("Thigh", {0, 2.5f, 0}, {0.2f, 0.5f, 0.2f});
    // The bodies are nested but not joined, and each gets its own motion below, so their poses
    // drift apart.
    thigh->transform()->SetParent(hip->transform());
    GameObject* shin = Box("Shin", {0, 2, 0}, {0.2f, 0.5f, 0.2f});
    shin->transform()->SetParent(thigh->transform());
    Body(hip)->SetAngularVelocity({0, 0, 3});
    Body(thigh)->SetVelocity({0, 0, 2});
    Body(shin)->SetAngularVelocity({4, 0, 0});
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        for (GameObject* g : {hip, thigh, shin}) {
            // Moving a parent's transform carries its children along. Were a child written before
            // its parent, it would be shifted again and no longer match its body.
            EXPECT_LT(Vector3::Distance(g->transform()->position(), Body(g)->position()), 1e-4f) << g->name;
            EXPECT_LT(Quaternion::Angle(g->transform()->rotation(), Body(g)->rotation()), 0.05f) << g->name;
        }
    }
    // Moving the root object by hand moves every body below it (a teleport).
    GameObject* root = GameObject::Create("Root");
    hip->transform()->SetParent(root->transform());
    Vector3 shinBefore = shin->transform()->position();
    root->transform()->Translate({5, 0, 0});
    // The step must take the moved transforms into the bodies, rather than write the old body
    // poses back over them.
    Steps(1);
    EXPECT_NEAR(shin->transform()->position().x - shinBefore.x, 5, 0.01f);
    EXPECT_NEAR(Body(shin)->position().x, shin->transform()->position().x, 1e-4f);
}

TEST_F(Sync, ScalingAnObjectResizesItsColliders) {
    GameObject* block = GameObject::Create("Block");
    block->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    block->transform()->SetLocalScale({1, 4, 1});
    // No step runs after the scaling, so the query has to see the new size: 4 high, with the top
    // at 2.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 0}, {0, -1, 0}), hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-3f);
    // A dynamic body grows too (a dropped weapon is shown bigger).
    Floor(-5);
    GameObject* ball = Ball("ball", {3, -4.5f, 0}, 0.5f);
    Steps(30);
    // The ball rests with its centre 0.5 above the floor at -5. Doubled, its radius is 1, so it
    // starts half a unit deep in the floor and must be pushed up to -4.
    ball->transform()->SetLocalScale({2, 2, 2});
    Steps(60);
    EXPECT_NEAR(ball->transform()->position().y, -4, 0.03f) << "now resting on a radius of 1";
}

TEST_F(Sync, AColliderMovedUnderABodyJoinsItsShape) {
    GameObject* cart = Box("Cart", {0, 5, 0}, {1, 0.2f, 1});
    Body(cart)->useGravity = false;
    GameObject* flag = GameObject::Create("Flag");
    flag->transform()->SetPosition({0, 6, 0});
    flag->AddComponent<SphereCollider>()->radius = 0.2f;
    // This step takes the flag in as a collider of its own, so the later one has to move it from
    // there into the cart's shape.
    Steps(1);
    EXPECT_EQ(flag->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    flag->transform()->SetParent(cart->transform());
    Steps(1);
    EXPECT_EQ(flag->GetComponent<Collider>()->attachedRigidbody(), Body(cart));
    Body(cart)->SetVelocity({0, 0, 3});
    // One second at 3 a second; the flag has no body and can only get there with the cart.
    Steps(60);
    EXPECT_NEAR(flag->transform()->position().z, 3, 0.05f) << "carried by the cart";
    RaycastHit hit;
    // At height 6 the ray is well above the cart, whose top is at 5.1, so it can only hit the
    // flag.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 6, -5}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->gameObject(), flag);
    EXPECT_EQ(hit.rigidbody, Body(cart));
}

TEST_F(Sync, ALayerChangedAtRunTimeTakesEffect) {
    GameObject* a = Ball("a", {0, 1, -1}, 0.3f);
    GameObject* b = Ball("b", {0, 1, 1}, 0.3f);
    a->SetLayer(9);
    b->SetLayer(9);
    for (GameObject* g : {a, b}) Body(g)->useGravity = false;
    Steps(1);
    Body(a)->SetVelocity({0, 0, 2});
    Body(b)->SetVelocity({0, 0, -2});
    Steps(20);  // overlapping now, passing through
    b->SetLayer(10);  // a held weapon going back to the default layer, say
    Steps(40);
    // The radii add up to 0.6, so 0.59 is contact with a little give.
    EXPECT_GT(Vector3::Distance(a->transform()->position(), b->transform()->position()), 0.59f)
        << "pushed apart once they collide";
    // The matrix itself can change too.
    Physics::IgnoreLayerCollision(9, 10);
    // Set as (9, 10) and read as (10, 9): the order of the pair does not matter, and bit 10 leaves
    // the mask of layer 9.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    EXPECT_EQ(Physics::GetLayerCollisionMask(9) & (1 << 10), 0);
    Body(a)->SetPosition({0, 1, -1});
    Body(b)->SetPosition({0, 1, 1});
    Body(a)->SetVelocity({0, 0, 4});
    Body(b)->SetVelocity({0, 0, -4});
    Steps(40);
    // Each travels 4 * 40 / 60 = 2.67, so they change sides, "a" to 1.67 and "b" to -1.67. A
    // collision would have kept "a" behind.
    EXPECT_GT(a->transform()->position().z, b->transform()->position().z);
}

TEST_F(Sync, AnObjectSwitchedOffLeavesTheWorldAndComesBack) {
    Floor();
    GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    GameObject* ball = Ball("ball", {0, 3, 0}, 0.25f);
    Steps(60);
    EXPECT_NEAR(ball->transform()->position().y, 1.25f, 0.02f) << "on the crate";
    crate->SetActive(false);
    // The ball has come to rest on the crate, so taking the crate away has to set it falling
    // again.
    Steps(60);
    EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.02f) << "fell through where it was";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 5, 0.6f}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
    // Moved while it is off; once on again, it must appear at the new place without a step in
    // between.
    crate->transform()->SetPosition({2, 0.5f, 0});
    crate->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(Ray({2, 5, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Crate");
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
}

TEST_F(Sync, SettingsWrittenAtRunTimeApplyAtTheNextStep) {
    GameObject* ball = Ball("ball", {0, 5, 0}, 0.25f);
    Rigidbody* rb = Body(ball);
    rb->useGravity = false;
    Steps(10);
    EXPECT_NEAR(ball->transform()->position().y, 5, 1e-5f);
    rb->useGravity = true;  // a grenade leaving the muzzle
    rb->mass = 5;
    Steps(1);
    // One step of gravity, 9.81 / 60 = 0.16, whatever the mass.
    EXPECT_NEAR(rb->velocity().y, -9.81f / 60, 1e-4f);
    rb->AddForce({0, 0, 5}, ForceMode::Impulse);
    // The impulse shows in the velocity at once: 5 / 5 = 1, where the old mass of 1 would give 5.
    EXPECT_NEAR(rb->velocity().z, 1, 1e-5f) << "the new mass";
    Physics::SetGravity({0, 0, 0});
    Vector3 v = rb->velocity();
    // With gravity set to zero the fall keeps its speed but gains none.
    Steps(5);
    EXPECT_NEAR(rb->velocity().y, v.y, 1e-5f);
}

}  // namespace rb::test
