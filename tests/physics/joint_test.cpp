// Joints in real simulations: a held weapon under spin and kicks, twist limits and their springs
// changed at run time, hinge motors, drives, prefab copies, bodies that go away.
#include <cmath>

#include "physics_support.h"

namespace rb::test {

using Joints = PhysicsTest;

namespace {
// Twist of `b` about world x relative to its start (identity), in degrees.
float TwistX(const GameObject* b) {
    // A turn by t about x is the quaternion (sin t/2, 0, 0, cos t/2), so twice atan2(x, w) gives t
    // back with its sign: 30 degrees has x = 0.259 and w = 0.966, and atan2 gives 15.
    Quaternion q = b->transform()->rotation();
    return 2 * std::atan2(q.x, q.w) * Mathf::Rad2Deg;
}

// A fixed kinematic post and a heavy box held to it at the box's centre.
template <class J>
J* Post(GameObject*& box) {
    // The post ends 0.1 from its centre and the box starts 0.8 away, so the two never touch at the
    // start and the joint alone holds the box.
    GameObject* post = PhysicsTest::Box("Post", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
    post->GetComponent<Rigidbody>()->isKinematic = true;
    box = PhysicsTest::Box("Box", {0, 5, 1}, {0.4f, 0.4f, 0.4f}, 10);
    Rigidbody* rb = box->GetComponent<Rigidbody>();
    // Without gravity, the torques and drives of the tests are the loads, so a settled angle is
    // simply torque / stiffness.
    rb->useGravity = false;
    rb->angularDrag = 0;
    rb->maxAngularVelocity = 50;
    J* j = box->AddComponent<J>();
    j->connectedBody = post->GetComponent<Rigidbody>();
    // The joint turns about world x, the axis TwistX measures. The caller sets limits, motors and
    // drives on the returned joint before its first step.
    j->axis = {1, 0, 0};
    return j;
}
}  // namespace

TEST_F(Joints, ABallJointKeepsAHeldWeaponWithinFiveMillimetresUnderSpinAndKicks) {
    for (bool gravity : {false, true}) {
        // Both passes put their pair in the same place, so the world starts over before each one.
        Runtime::Get().Reset();
        // The hand and the weapon weigh about the same, as the game holds them.
        GameObject* hand = Ball("Hand", {0, 5, 0}, 0.06f, 0.3f);
        GameObject* weapon = Box("Weapon", {0, 5, 0.3f}, {0.06f, 0.12f, 0.6f}, 0.3f);
        auto* joint = weapon->AddComponent<ConfigurableJoint>();
        joint->connectedBody = Body(hand);
        // The hand's centre in the weapon's own space, here {0, 0, -0.3}: the near end of the 0.6
        // long box.
        joint->anchor = weapon->transform()->InverseTransformPoint(hand->transform()->position());
        joint->xMotion = joint->yMotion = joint->zMotion = ConfigurableJointMotion::Locked;
        // Locked position with free rotation makes this a ball joint: it holds the point and
        // leaves the spin alone.
        joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = ConfigurableJointMotion::Free;
        joint->projectionMode = JointProjectionMode::PositionAndRotation;
        for (GameObject* g : {hand, weapon}) {
            Body(g)->useGravity = gravity;
            // The cap has to be at least the 20 rad/s given below, or the spin would be cut.
            Body(g)->maxAngularVelocity = 20;
        }
        // The joint takes hold in this step, before any spin, and connectedAnchor, read in the
        // loop below, is found then.
        Steps(1);
        // Spin the pair about its centre of mass at 20 rad/s.
        Vector3 w{20, 0, 0};
        // A plain average is the centre of mass because both bodies weigh 0.3.
        Vector3 com = (Body(hand)->worldCenterOfMass() + Body(weapon)->worldCenterOfMass()) * 0.5f;
        for (GameObject* g : {hand, weapon}) {
            Body(g)->SetAngularVelocity(w);
            // Each body also needs the speed of its place on the circle, w x r. The hand, 0.15
            // behind the centre, gets +3 in y and the weapon -3. At the anchor the weapon then
            // moves at -3 + 20 * 0.3 = 3, the same as the hand, so the joint starts without a
            // jerk.
            Body(g)->SetVelocity(Vector3::Cross(w, Body(g)->worldCenterOfMass() - com));
        }
        float worst = 0;
        for (int i = 0; i < 120; ++i) {
            // An impulse of 50 on a mass of 0.3 is a jump of about 167 in speed within one step,
            // and it hits one body alone, so the joint has to pass it on to the other.
            if (i == 30) Body(weapon)->AddForce({0, 50, 0}, ForceMode::Impulse);
            if (i == 60) Body(weapon)->AddForce({0, 0, -50}, ForceMode::Impulse);
            if (i == 90) Body(hand)->AddForce({0, -50, 50}, ForceMode::Impulse);
            Steps(1);
            // The joint's point as seen from either body. Their distance is the gap, and the worst
            // of all 120 steps counts, so a gap that closes again still fails.
            Vector3 a = weapon->transform()->TransformPoint(joint->anchor);
            Vector3 b = hand->transform()->TransformPoint(joint->connectedAnchor);
            worst = std::max(worst, Vector3::Distance(a, b));
        }
        EXPECT_LE(worst, 0.005f) << "gravity " << gravity;
        EXPECT_GT(Body(weapon)->angularVelocity().magnitude(), 5) << "still spinning freely about the hand";
    }
}

TEST_F(Joints, TwistStopsAtItsLimitsAndTheLimitSpringCanChangeAtRunTime) {
    GameObject* box;
    auto* j = Post<CharacterJoint>(box);
    j->lowTwistLimit.limit = -20;
    j->highTwistLimit.limit = 30;
    // With both swings locked, the torque about x can only twist the box.
    j->swing1Limit.limit = 0;
    j->swing2Limit.limit = 0;
    Rigidbody* rb = Body(box);
    // The torque is added again before every step because it acts for one step. A call goes on
    // from the pose the last one left, and 360 steps are 6 seconds, enough to come to rest.
    auto settle = [&](float torque, int steps = 360) {
        for (int i = 0; i < steps; ++i) {
            rb->AddTorque({torque, 0, 0});
            Steps(1);
        }
        return TwistX(box);
    };
    EXPECT_NEAR(settle(1), 30, 1.5f) << "hard limit";
    EXPECT_NEAR(settle(-1), -20, 1.5f);
    // A soft limit: beyond it the spring pulls back, torque / stiffness past the limit.
    j->twistLimitSpring = {2, 1.5f};
    EXPECT_NEAR(settle(1), 30 + 0.5f * Mathf::Rad2Deg, 1.5f);
    // Ten times stiffer: 0.05 rad, or 2.9 degrees, past the limit.
    j->twistLimitSpring = {20, 4.5f};
    EXPECT_NEAR(settle(1), 30 + 0.05f * Mathf::Rad2Deg, 0.5f);
    // Let go, it comes back to the limit and no further: inside the limits nothing holds it.
    EXPECT_NEAR(settle(0), 30, 0.5f);
    // Toward rest: a spring to the starting pose, inside hard limits.
    j->springMode = JointSpringMode::TowardRest;
    // The spring now pulls from the starting pose instead of from the limit, so a torque of 1
    // gives 1 / 4 rad, or 14.3 degrees, from zero, well inside the limits.
    j->twistLimitSpring = {4, 2};
    EXPECT_NEAR(settle(1), 0.25f * Mathf::Rad2Deg, 0.5f);
    j->twistLimitSpring = {40, 6.5f};
    EXPECT_NEAR(settle(1), 0.025f * Mathf::Rad2Deg, 0.3f);
    // Against the spring alone, 40 / 40 is 1 rad, or 57 degrees, so stopping at 30 is the work of
    // the limit.
    EXPECT_NEAR(settle(40), 30, 1.5f) << "the hard limit still stands";
}

TEST_F(Joints, SwingLimitsHoldAndAZeroSwingLocks) {
    GameObject* box;
    auto* j = Post<CharacterJoint>(box);
    j->swing1Limit.limit = 25;  // about the swing axis (y)
    j->swing2Limit.limit = 0;   // about z: locked
    Rigidbody* rb = Body(box);
    for (int i = 0; i < 240; ++i) {
        // Equal torque about y and z: the first must run to its limit while the second gets
        // nowhere.
        rb->AddTorque({0, 2, 2});
        Steps(1);
    }
    Vector3 fwd = box->transform()->forward();
    // A turn about y swings forward from z toward x, as (sin, 0, cos), so atan2(x, z) reads it: 25
    // degrees gives x = 0.42 and z = 0.91.
    float yaw = std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg;
    EXPECT_NEAR(yaw, 25, 1.5f);
    // A turn about z would lift the right vector; 0.03 allows about 1.7 degrees.
    EXPECT_NEAR(box->transform()->right().y, 0, 0.03f) << "no turn about z";
}

TEST_F(Joints, AHingeMotorTurnsAtItsSpeedUntilTheLimit) {
    GameObject* box;
    auto* h = Post<HingeJoint>(box);
    h->useMotor = true;
    // 90 degrees a second, so 15 steps, a quarter of a second, make 22.5 degrees.
    h->motor = {90, 100};
    h->useLimits = true;
    h->limits = {-10, 45, 0};
    Steps(16);  // the joint holds from the first step; 15 steps of motor
    EXPECT_NEAR(h->angle(), 22.5f, 2.0f);
    EXPECT_NEAR(TwistX(box), h->angle(), 0.1f);
    // Another second would carry the motor to 112.5 degrees if the limit did not stop it.
    Steps(60);
    EXPECT_NEAR(h->angle(), 45, 1.5f);
    h->useMotor = false;
    h->useSpring = true;
    // The target of -5 lies inside the limits of -10 and 45, so a rest there comes from the spring
    // and not from a stop.
    h->spring = {200, 40, -5};
    Steps(240);
    EXPECT_NEAR(h->angle(), -5, 1.0f) << "the spring holds its target";
}

TEST_F(Joints, AConfigurableRotationDriveReachesItsTarget) {
    GameObject* box;
    auto* j = Post<ConfigurableJoint>(box);
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->angularXMotion = ConfigurableJointMotion::Free;
    j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
    // The damper is well above critical, about 15 for this box, so it creeps to the target without
    // overshoot. The lag is about 40 / 200 = 0.2 seconds, and 240 steps leave ample time.
    j->angularXDrive = {200, 40};
    j->targetRotation = Quaternion::Euler(30, 0, 0);
    Steps(240);
    EXPECT_NEAR(TwistX(box), 30, 1.0f);
    j->rotationDriveMode = RotationDriveMode::Slerp;
    j->slerpDrive = {200, 40};
    // The new target is on the other side of zero, so the box has to travel 70 degrees from where
    // the first drive left it.
    j->targetRotation = Quaternion::Euler(-40, 0, 0);
    Steps(240);
    EXPECT_NEAR(TwistX(box), -40, 1.0f);
}

TEST_F(Joints, AConfigurablePositionDriveMovesTheAnchorToItsTarget) {
    GameObject* box;
    auto* j = Post<ConfigurableJoint>(box);
    j->xMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->yMotion = ConfigurableJointMotion::Free;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
    // Just under critical damping, 2 * sqrt(400 * 10) = 126 for a box of 10.
    j->yDrive = {400, 120};
    j->targetPosition = {0, 0.5f, 0};
    Steps(240);
    EXPECT_NEAR(box->transform()->position().y, 5.5f, 0.02f);
    EXPECT_NEAR(box->transform()->position().z, 1, 0.01f) << "the locked axes hold";
    // The box is at 5.5 when the limit arrives, so it must be brought back to 5 + 0.2. The drive
    // still aims at 5.5 and pushes outward all the while.
    j->yMotion = ConfigurableJointMotion::Limited;
    j->linearLimit.limit = 0.2f;
    Steps(120);
    EXPECT_NEAR(box->transform()->position().y, 5.2f, 0.02f) << "the drive pushes against the limit";
}

TEST_F(Joints, APrefabCopyHoldsToItsOwnBodies) {
    WriteAsset("prefabs/Chain.json", R"({ "name": "Chain", "children": [
        { "name": "Top", "id": "top", "transform": { "position": [0, 2, 0] },
          "components": [ { "type": "BoxCollider", "size": [0.4, 0.4, 0.4] },
                          { "type": "Rigidbody", "isKinematic": true } ] },
        { "name": "Bottom", "transform": { "position": [0, 1, 0] },
          "components": [ { "type": "BoxCollider", "size": [0.2, 1, 0.2], "friction": 0.1 },
                          { "type": "Rigidbody", "mass": 2, "maxAngularVelocity": 20,
                            "constraints": { "freezePositionX": true } },
                          { "type": "CharacterJoint", "connectedBody": { "ref": "top" }, "anchor": [0, 0.5, 0],
                            "lowTwistLimit": { "limit": -80 }, "highTwistLimit": { "limit": 80 },
                            "twistLimitSpring": { "spring": 4 }, "springMode": "TowardRest" },
                          { "type": "ConstantForce", "force": [0, 0, 8] } ] } ] })");
    GameObject* tpl = LoadPrefab("Chain");
    ASSERT_NE(tpl, nullptr);
    GameObject* a = Instantiate(tpl, {0, 0, 0}, Quaternion::identity());
    // The second copy stands well apart, so a joint tied to the wrong top would show as a large
    // gap.
    GameObject* b = Instantiate(tpl, {3, 0, 5}, Quaternion::identity());
    Steps(120);
    for (GameObject* copy : {a, b}) {
        Transform* top = copy->transform()->Find("Top");
        Transform* bottom = copy->transform()->Find("Bottom");
        auto* joint = bottom->gameObject()->GetComponent<CharacterJoint>();
        ASSERT_NE(joint, nullptr);
        // The "top" reference must lead to the body inside the same copy, not to the template's or
        // the other copy's.
        EXPECT_EQ(joint->connectedBody.get(), top->gameObject()->GetComponent<Rigidbody>()) << "its own top";
        EXPECT_FLOAT_EQ(joint->twistLimitSpring.spring, 4);
        EXPECT_FLOAT_EQ(bottom->gameObject()->GetComponent<Rigidbody>()->mass, 2);
        EXPECT_LT(Vector3::Distance(bottom->TransformPoint({0, 0.5f, 0}), top->TransformPoint(joint->connectedAnchor)), 0.01f);
        // The prefab gives no connectedAnchor. Bottom's anchor is at height 1 + 0.5 and Top at 2,
        // which leaves -0.5.
        EXPECT_NEAR(joint->connectedAnchor.y, -0.5f, 1e-4f) << "found when the joint took hold";
        EXPECT_GT(bottom->position().z, top->position().z + 0.05f) << "pushed along +z by its constant force";
        EXPECT_NEAR(bottom->position().x, copy->transform()->position().x, 1e-4f) << "x frozen";
    }
}

TEST_F(Joints, AJointLetsGoWhenItsConnectedBodyIsDestroyed) {
    GameObject* top = Box("Top", {0, 5, 0}, {0.3f, 0.3f, 0.3f});
    Body(top)->isKinematic = true;
    GameObject* bottom = Box("Bottom", {0, 4, 0}, {0.3f, 1, 0.3f});
    auto* j = bottom->AddComponent<CharacterJoint>();
    j->connectedBody = Body(top);
    // The top end of the hanging box, at height 4.5.
    j->anchor = {0, 0.5f, 0};
    Steps(30);
    EXPECT_NEAR(bottom->transform()->position().y, 4, 0.02f) << "hanging";
    Destroy(top);
    Steps(30);
    // Half a second of free fall is 1.23; asking for nine tenths of it leaves room for a late
    // start and for the stepping.
    EXPECT_LT(bottom->transform()->position().y, 4 - 0.5f * 9.81f * 0.25f * 0.9f) << "falling free";
    // Its own body going and coming back: the joint holds again, from the poses at that moment.
    GameObject* post = Box("Post", bottom->transform()->position() + Vector3(0, 1, 0), {0.3f, 0.3f, 0.3f});
    Body(post)->isKinematic = true;
    j->connectedBody = Body(post);
    Steps(2);
    Body(bottom)->SetEnabled(false);
    Steps(2);
    Body(bottom)->SetEnabled(true);
    // The joint takes hold again in this step, so the reference point is read after it.
    Steps(1);
    Vector3 hold = bottom->transform()->TransformPoint(j->anchor);
    Steps(60);
    // A box let go would fall metres in these 60 steps, so staying within 1 cm shows the joint is
    // back.
    EXPECT_LT(Vector3::Distance(bottom->transform()->TransformPoint(j->anchor), hold), 0.01f);
}

}  // namespace rb::test
