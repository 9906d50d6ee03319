// Contact events from real simulations: enter / stay / exit, normals, relative velocity, layers,
// ignored pairs, fast bodies, and what a callback may do.
#include <cmath>

#include "physics_support.h"

namespace rb::test {

using Contacts = PhysicsTest;

// Both sides keep a log, so each event can be checked from the box's view and from the floor's.
// The box starts with its underside exactly on the floor: centre at 0.5, height 1. The first of
// the 30 steps therefore gives the enter and the other 29 a stay each.
TEST_F(Contacts, RestingBodyEntersOnceStaysEachStepAndExitsOnceWhenLifted) {
    GameObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ContactRecorder>();
    GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1});
    auto* boxLog = box->AddComponent<ContactRecorder>();
    Steps(30);
    ASSERT_EQ(boxLog->Count('E'), 1);
    EXPECT_EQ(boxLog->log.front().kind, 'E');
    EXPECT_EQ(boxLog->log.front().other, "Floor");
    // The floor has a collider but no Rigidbody.
    EXPECT_FALSE(boxLog->log.front().otherHasBody);
    EXPECT_EQ(boxLog->Count('S'), 29) << "a stay in every later step";
    EXPECT_EQ(boxLog->Count('X'), 0);
    for (const auto& e : boxLog->log) {
        EXPECT_GE(e.contacts, 1);
        EXPECT_NEAR(e.normal.x, 0, 1e-4f);
        EXPECT_NEAR(e.normal.y, 1, 1e-4f) << "the box on the floor sees the normal toward itself";
        EXPECT_NEAR(e.normal.z, 0, 1e-4f);
        EXPECT_NEAR(e.point.y, 0, 0.02f);
    }
    for (const auto& e : floorLog->log) EXPECT_NEAR(e.normal.y, -1, 1e-4f) << "and the floor the one toward it";
    EXPECT_EQ(floorLog->Count('E'), 1);
    EXPECT_EQ(floorLog->Count('S'), 29);

    // Without gravity the box keeps rising at 3 and cannot fall back, which would log a second
    // enter.
    Body(box)->useGravity = false;
    Body(box)->SetVelocity({0, 3, 0});
    Steps(30);
    EXPECT_EQ(boxLog->Count('X'), 1);
    EXPECT_EQ(floorLog->Count('X'), 1);
    EXPECT_EQ(boxLog->log.back().kind, 'X');
    // An exit comes after the touch is over, so it carries no contact points.
    EXPECT_EQ(boxLog->log.back().contacts, 0);
    EXPECT_EQ(boxLog->Count('E'), 1);
}

TEST_F(Contacts, RelativeVelocityIsTheClosingSpeedBeforeTheHit) {
    Floor();
    GameObject* ball = Ball("ball", {0, 5, 0}, 0.25f);
    auto* log = ball->AddComponent<ContactRecorder>();
    Steps(90);
    ASSERT_GE(log->Count('E'), 1);
    const auto& hit = log->log.front();
    // The ball touches when its centre is one radius above the floor, so it falls 4.75, not 5.
    // That gives sqrt(2 * 9.81 * 4.75), about 9.65, and the 3 % tolerance allows about 0.29 for
    // the simulation moving in steps.
    float drop = 5 - 0.25f;
    float speed = std::sqrt(2 * 9.81f * drop);
    EXPECT_NEAR(hit.relativeVelocity.magnitude(), speed, 0.03f * speed);
    // The value is the other side's velocity minus one's own: 0 - (-9.65) is positive.
    EXPECT_GT(hit.relativeVelocity.y, 0) << "the floor comes up toward the falling ball";
}

// Two balls fly at each other along z, and their order afterwards tells whether they passed.
// Layers 9 to 12 each ignore themselves but hit one another; 0 and 13 serve as ordinary layers,
// and 13 even hits itself.
TEST_F(Contacts, FighterLayersPassThroughThemselvesAndHitEachOther) {
    struct Case {
        int a, b;
        bool collide;
    } cases[] = {{9, 9, false}, {10, 10, false}, {11, 11, false}, {12, 12, false}, {9, 10, true},
                 {12, 11, true}, {0, 0, true},   {9, 0, true},    {13, 9, true},   {13, 13, true}};
    for (const Case& c : cases) {
        // Each case starts in an empty world, so balls left from the case before cannot get in the
        // way.
        Runtime::Get().Reset();
        GameObject* left = Ball("left", {0, 1, -1}, 0.3f);
        GameObject* right = Ball("right", {0, 1, 1}, 0.3f);
        left->SetLayer(c.a);
        right->SetLayer(c.b);
        auto* log = left->AddComponent<ContactRecorder>();
        // Without gravity both stay at height 1 and meet head on.
        for (GameObject* g : {left, right}) Body(g)->useGravity = false;
        Body(left)->SetVelocity({0, 0, 4});
        Body(right)->SetVelocity({0, 0, -4});
        Steps(40);
        bool passed = left->transform()->position().z > right->transform()->position().z;
        EXPECT_EQ(passed, !c.collide) << "layers " << c.a << "/" << c.b;
        EXPECT_EQ(log->Count('E') > 0, c.collide) << "layers " << c.a << "/" << c.b;
        // The layer table must say the same as the simulation just showed.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.a, c.b), !c.collide);
    }
}

TEST_F(Contacts, AnIgnoredPairPassesThroughAndOthersStillHit) {
    GameObject* a = Ball("a", {0, 1, -1}, 0.3f);
    GameObject* b = Ball("b", {0, 1, 1}, 0.3f);
    GameObject* wall = Box("wall", {0, 1, 3}, {2, 2, 0.4f});
    // Kinematic, so the hit cannot push the wall away and the limit of z = 3 below stays
    // meaningful.
    Body(wall)->isKinematic = true;
    Physics::IgnoreCollision(a->GetComponent<Collider>(), b->GetComponent<Collider>());
    // Asked with the two colliders swapped: the order of a pair does not matter.
    EXPECT_TRUE(Physics::GetIgnoreCollision(b->GetComponent<Collider>(), a->GetComponent<Collider>()));
    for (GameObject* g : {a, b}) Body(g)->useGravity = false;
    Body(a)->SetVelocity({0, 0, 4});
    Body(b)->SetVelocity({0, 0, -4});
    Steps(40);
    EXPECT_GT(a->transform()->position().z, b->transform()->position().z) << "a and b passed through each other";
    EXPECT_LT(a->transform()->position().z, 3) << "a still hits the wall";
    // Undone, they collide again.
    Physics::IgnoreCollision(a->GetComponent<Collider>(), b->GetComponent<Collider>(), false);
    // The balls have passed each other by now, so they go back to their starting sides with fresh
    // velocities. Otherwise they would fly apart and never meet.
    Body(a)->SetPosition({0, 1, -1});
    Body(b)->SetPosition({0, 1, 1});
    Body(a)->SetVelocity({0, 0, 4});
    Body(b)->SetVelocity({0, 0, -4});
    Steps(40);
    EXPECT_LT(a->transform()->position().z, b->transform()->position().z);
}

// A fast body is swept along its path so that it does not jump over thin things. That sweep has to
// respect ignored pairs as well, or the shot would stop at the wall's near face, at z = 4.85.
TEST_F(Contacts, AnIgnoredPairPassesEvenWhenFastEnoughToBeSwept) {
    GameObject* wall = GameObject::Create("wall");
    wall->transform()->SetPosition({0, 1, 5});
    auto* wallCollider = wall->AddComponent<BoxCollider>();
    wallCollider->size = {4, 4, 0.3f};
    GameObject* shot = Ball("shot", {0, 1, 0}, 0.1f);
    Body(shot)->useGravity = false;
    Physics::IgnoreCollision(shot->GetComponent<Collider>(), wallCollider);
    Body(shot)->SetVelocity({0, 0, 100});
    Steps(10);
    EXPECT_GT(shot->transform()->position().z, 10);
}

// A projectile that stops at its first contact and records where that happened.
class Projectile : public Component {
    RB_TYPE(Projectile)
public:
    std::string hitName;
    Vector3 hitAt;
    int contacts = 0;
    void OnCollisionEnter(const Collision& c) override {
        // Later contacts are counted, but name and place stay those of the first.
        if (++contacts > 1) return;
        hitName = c.gameObject->name;
        hitAt = transform()->position();
    }
};
RB_REFLECT(Projectile, Component) {}

// A body passes the bodies of the classes it passes (either side's passes count), swept or not, made
// of one collider or of several, and touches every other body as before; no contact is reported.
TEST_F(Contacts, PassClassesLetBodiesThroughEachOtherAndNothingElse) {
    GameObject* target = Box("target", {0, 1, 3}, {2, 2, 0.6f});
    GameObject* part = GameObject::Create("part");  // a second collider: the body is a compound
    // The extra collider sits above the shot's line of flight. It makes the target a compound
    // without ever being the thing that is hit.
    part->transform()->SetParent(target->transform());
    part->transform()->SetLocalPosition({0, 1.2f, 0});
    part->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    GameObject* wall = Box("wall", {0, 1, 8}, {4, 4, 0.4f});
    // Target and wall serve all the cases, so no hit may move them.
    for (GameObject* g : {target, wall}) Body(g)->isKinematic = true;
    // A class is one bit and passes is a mask of such bits. Two bodies go through each other when
    // either one's passes contains the other's class. For example, shot passes 1 << 2 against
    // target class 1 << 2 goes through, while 1 << 3 shares no bit with it and is stopped.
    Body(target)->passClass = 1u << 2;
    struct Case {
        float speed;
        std::uint32_t shotPasses, targetPasses;
        bool through;
    };
    const Case cases[] = {
        {4, 1u << 2, 0, true}, {100, 1u << 2, 0, true},   // the shot passes the target's class
        {4, 1u << 3, 0, false}, {100, 0, 0, false},        // another class, or none
        {100, 0, 1u << 5, true},                           // the target passes the shot's class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", passes " << c.shotPasses << "/" << c.targetPasses);
        GameObject* shot = Ball("shot", {0, 1, 0}, 0.1f);
        Body(shot)->useGravity = false;
        Body(shot)->passes = c.shotPasses;
        Body(shot)->passClass = 1u << 5;
        Body(target)->passes = c.targetPasses;
        auto* probe = shot->AddComponent<Projectile>();
        Body(shot)->SetVelocity({0, 0, c.speed});
        // The slow shot needs about a second to get past z = 3.5; the fast one covers that in a
        // few steps.
        Steps(c.speed > 10 ? 6 : 60);
        const int contacts = probe->contacts;
        const std::string first = probe->hitName;
        const float z = shot->transform()->position().z;
        if (c.through) {
            EXPECT_GT(z, 3.5f) << "through the target";
            // A shot that went through may have reached the wall behind or not, depending on its
            // speed. What matters is that the target was not reported.
            EXPECT_TRUE(contacts == 0 || first == "wall") << first;
        } else {
            EXPECT_LT(z, 3) << "stopped by the target";
            EXPECT_EQ(first, "target");
        }
        Destroy(shot);
        // The old shot has to be gone before the next one starts from the same place.
        Steps(1);
    }
}


TEST_F(Contacts, FastSmallProjectileStopsAtAThinWallAtEveryAngle) {
    // 21 angles; 7.5 is exact in a float, so the loop does reach 75. There the shot meets the
    // wall's face at a height of 7.75 * tan(75°), about 28.9, which is still within the 30 that
    // the wall extends each way.
    for (float angle = -75; angle <= 75; angle += 7.5f) {
        Runtime::Get().Reset();
        GameObject* wall = GameObject::Create("Wall");
        wall->transform()->SetPosition({0, 0, 8});
        wall->AddComponent<BoxCollider>()->size = {1, 60, 0.5f};
        GameObject* shot = Ball("Shot", {0, 0, 0}, 0.1f);
        auto* p = shot->AddComponent<Projectile>();
        Rigidbody* rb = Body(shot);
        rb->useGravity = false;
        // Keeps the shot in the plane of the angles, so that it cannot slip off the wall sideways.
        rb->constraints.freezePositionX = true;
        float a = angle * Mathf::Deg2Rad;
        // Sine and cosine form a unit vector, so the speed is 100 at every angle and only the
        // direction changes.
        rb->SetVelocity(Vector3(0, std::sin(a), std::cos(a)) * 100);
        float farthest = 0;
        for (int i = 0; i < 20; ++i) {
            Steps(1);
            // Taken after every step, because a shot that went in and was pushed back would look
            // fine at the end.
            farthest = std::max(farthest, shot->transform()->position().z);
        }
        EXPECT_EQ(p->hitName, "Wall") << "angle " << angle;
        // The wall is 0.5 thick, so its near face lies at 7.75. The ball's centre may come to 7.77
        // at most.
        EXPECT_LT(farthest, 8 - 0.25f + 0.02f) << "angle " << angle << ": never past the wall's face";
        EXPECT_LT(p->hitAt.z, 8) << "angle " << angle;
    }
}

// Destroys its own object at the first contact.
class Fragile : public Component {
    RB_TYPE(Fragile)
public:
    // Shared by all instances, so a test has to set it to 0 before use.
    static inline int calls = 0;  // outlives the component
    void OnCollisionEnter(const Collision&) override {
        ++calls;
        Destroy(gameObject());
    }
    // Stay and exit count too, so any callback that arrives after the destruction pushes the total
    // above 1.
    void OnCollisionStay(const Collision&) override { ++calls; }
    void OnCollisionExit(const Collision&) override { ++calls; }
};
RB_REFLECT(Fragile, Component) {}

TEST_F(Contacts, ACallbackMayDestroyItsOwnObject) {
    GameObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ContactRecorder>();
    // A Ref turns empty once its object is destroyed, which the test checks after the step; a
    // plain pointer could not be tested that way.
    Ref<GameObject> ball = Ball("Fragile", {0, 0.3f, 0}, 0.3f);
    ball->AddComponent<Fragile>();
    // The ball starts at a height equal to its radius, so it touches the floor in the very first
    // step.
    Fragile::calls = 0;
    GameObject* other = Ball("Other", {0, 3, 0}, 0.3f);
    auto* otherLog = other->AddComponent<ContactRecorder>();
    Steps(1);
    ASSERT_FALSE(ball);
    EXPECT_EQ(Fragile::calls, 1) << "no callback after its own destruction";
    EXPECT_EQ(floorLog->Count('E', "Fragile"), 1) << "the other side still hears the contact that happened";
    EXPECT_EQ(floorLog->Count('X', "Fragile"), 1) << "and its end, in the same step";
    Steps(60);
    EXPECT_EQ(floorLog->Count('X', "Fragile"), 1);
    EXPECT_EQ(floorLog->Count('S', "Fragile"), 0);
    // The falling ball lands where the destroyed one was, on the floor.
    EXPECT_EQ(otherLog->Count('E', "Fragile"), 0);
    // A body left behind by the destroyed ball would hold this one up: resting on top of it, the
    // centre would be at 0.9 instead of 0.3.
    EXPECT_NEAR(other->transform()->position().y, 0.3f, 0.02f);
}

// Destroys its target in Update: outside the contact callbacks, freed at the end of the frame.
class Remover : public Component {
    RB_TYPE(Remover)
public:
    Ref<GameObject> target;
    void Update() override {
        // Update runs again in later frames; by then the Ref is empty and nothing is destroyed
        // twice.
        if (target) Destroy(target.get());
    }
};
RB_REFLECT(Remover, Component) {}

TEST_F(Contacts, ATouchEndsWithAnExitWhenTheOtherSideIsGoneBeforeTheNextStep) {
    GameObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ContactRecorder>();
    GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1});
    Steps(3);
    floor->AddComponent<Remover>()->target = box;
    Steps(1);  // destroyed in Update and freed at the end of the frame
    // The box was still there when this step dealt with contacts, so the floor hears of the end
    // only in the next step.
    EXPECT_EQ(floorLog->Count('X'), 0);
    Steps(1);
    ASSERT_EQ(floorLog->Count('X'), 1);
    EXPECT_EQ(floorLog->log.back().other, "?") << "the departed side is freed: the report carries no object";
    // Further steps must not report the same ending again.
    Steps(3);
    EXPECT_EQ(floorLog->Count('X'), 1);
}

// Makes a copy of a template at its first contact.
class Splitter : public Component {
    RB_TYPE(Splitter)
public:
    Ref<GameObject> piece;
    GameObject* made = nullptr;
    void OnCollisionEnter(const Collision&) override {
        // Only the first contact makes a copy, so a bouncing ball does not fill the scene. The
        // offset puts the copy above and beside the ball, clear of it, with room to fall.
        if (!made) made = Instantiate(piece.get(), transform()->position() + Vector3(0, 2, 2), Quaternion::identity());
    }
};
RB_REFLECT(Splitter, Component) { t.Field("piece", &Splitter::piece); }

TEST_F(Contacts, ACallbackMayInstantiateAndTheCopyJoinsTheNextStep) {
    Floor();
    // The template is a live body itself and falls too. It starts high up, well away from the ball
    // and the copy.
    GameObject* piece = Ball("Piece", {0, 50, 0}, 0.2f);
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.3f);
    auto* splitter = ball->AddComponent<Splitter>();
    splitter->piece = piece;
    Steps(40);
    // The 40 steps have to be enough for the ball to fall 0.7 and touch the floor.
    ASSERT_NE(splitter->made, nullptr);
    GameObject* copy = splitter->made;
    EXPECT_NE(copy->GetComponent<Rigidbody>(), nullptr);
    Steps(90);
    EXPECT_NEAR(copy->transform()->position().y, 0.2f, 0.03f) << "the copy fell and landed";
}

// A touch can end without the bodies moving apart: the whole object goes inactive, or just its
// collider is switched off. Either way the floor must get exactly one exit. What the box hears is
// checked only for the inactive case.
TEST_F(Contacts, DeactivatingOrDisablingEndsTheTouchForTheOtherSide) {
    for (bool deactivate : {true, false}) {
        Runtime::Get().Reset();
        GameObject* floor = Floor();
        auto* floorLog = floor->AddComponent<ContactRecorder>();
        GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1});
        auto* boxLog = box->AddComponent<ContactRecorder>();
        Steps(5);
        if (deactivate) box->SetActive(false);
        else box->GetComponent<Collider>()->SetEnabled(false);
        Steps(5);
        EXPECT_EQ(floorLog->Count('X', "Box"), 1);
        if (deactivate) {
            EXPECT_EQ(boxLog->Count('X'), 0) << "an inactive object hears nothing";
        }
    }
}

// The body has no collider of its own; its shape comes from two child spheres. The foot's
// underside starts at 1 - 0.7 - 0.3 = 0, right on the floor.
TEST_F(Contacts, ColliderOnAChildReportsToItsObjectAndToTheBody) {
    Floor();
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({0, 1, 0});
    body->AddComponent<Rigidbody>();
    auto* bodyLog = body->AddComponent<ContactRecorder>();
    GameObject* foot = GameObject::Create("Foot", body->transform());
    foot->transform()->SetLocalPosition({0, -0.7f, 0.5f});
    foot->AddComponent<SphereCollider>()->radius = 0.3f;
    auto* footLog = foot->AddComponent<ContactRecorder>();
    GameObject* head = GameObject::Create("Head", body->transform());
    head->transform()->SetLocalPosition({0, 0.7f, -0.5f});
    head->AddComponent<SphereCollider>()->radius = 0.3f;
    Steps(1);
    // The spheres are equal and sit at opposite offsets, (0, -0.7, 0.5) and (0, 0.7, -0.5), so
    // their centre of mass falls on the body's origin.
    Vector3 com = body->transform()->InverseTransformPoint(Body(body)->worldCenterOfMass());
    EXPECT_NEAR(com.y, 0, 1e-4f) << "the middle of two equal spheres";
    EXPECT_NEAR(com.z, 0, 1e-4f);
    Steps(60);
    EXPECT_GE(footLog->Count('E', "Floor"), 1);
    EXPECT_GE(bodyLog->Count('E', "Floor"), 1);
    // The head has no recorder, but its contacts reach the body as well, so the body may count
    // more enters than the foot, never fewer.
    EXPECT_GE(bodyLog->Count('E'), footLog->Count('E')) << "every report of the foot reaches the body too";
    EXPECT_EQ(footLog->Count('S', "Floor") > 0, bodyLog->Count('S', "Floor") > 0);
}

}  // namespace rb::test

namespace rb::test {

// Ignoring works per collider, not per body. Both spheres start touching the floor; the one that
// ignores it drops through while its twin still holds up the other end, so the plank tilts.
TEST_F(Contacts, OneChildOfACompoundBodyCanIgnoreTheFloor) {
    GameObject* floor = Floor();
    GameObject* body = GameObject::Create("Plank");
    body->transform()->SetPosition({0, 0.3f, 0});
    body->AddComponent<Rigidbody>();
    GameObject* sinks = GameObject::Create("Sinks", body->transform());
    sinks->transform()->SetLocalPosition({0, 0, -0.5f});
    sinks->AddComponent<SphereCollider>()->radius = 0.3f;
    GameObject* rests = GameObject::Create("Rests", body->transform());
    rests->transform()->SetLocalPosition({0, 0, 0.5f});
    rests->AddComponent<SphereCollider>()->radius = 0.3f;
    Physics::IgnoreCollision(sinks->GetComponent<Collider>(), floor->GetComponent<Collider>());
    Steps(40);
    EXPECT_LT(sinks->transform()->position().y, rests->transform()->position().y - 0.2f) << "tips into the floor";
    EXPECT_GT(rests->transform()->position().y, 0.2f);
}

}  // namespace rb::test
