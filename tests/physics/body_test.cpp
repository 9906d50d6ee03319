// Bodies in real simulations: falling, the four force modes, explosions, caps, locks, drag,
// kinematic bodies, the fixed step and the time scale, non-finite states.
#include <cmath>

#include "physics_support.h"

namespace rb::test {

using Bodies = PhysicsTest;

// Ticks to a 1% band around g·t²/2. Adding g·dt to the speed and then moving by that speed would
// sum to g·dt²·n(n+1)/2, which is 1/15 or about 6.7% too far at frame 15, so that simple scheme
// fails here.
TEST_F(Bodies, FreeFallMatchesTheAnalyticDistanceWithinOnePercent) {
    GameObject* ball = Ball("ball", {0, 100, 0});
    const float g = 9.81f;
    for (int frame = 1; frame <= 60; ++frame) {
        Steps(1);
        float t = frame / 60.0f;
        // Compares at t = 0.25, 0.5, 0.75 and 1 s, where the expected drops are about 0.307,
        // 1.226, 2.759 and 4.905. The first tolerance is therefore just 3 mm.
        if (frame % 15 != 0) continue;
        float fallen = 100 - ball->transform()->position().y;
        float expected = 0.5f * g * t * t;
        EXPECT_NEAR(fallen, expected, 0.01f * expected) << "t = " << t;
        EXPECT_NEAR(Body(ball)->velocity().y, -g * t, 0.01f * g * t);
    }
}

// Measures the speed gained along z from two equal pushes of 3, hence the 6 in the table. With
// mass 2 and inertia 0.4·2·0.25 = 0.2 the linear results are 0.05, 0.1, 3 and 6, and the angular
// ones 0.5, 0.1, 30 and 6.
TEST_F(Bodies, EachForceModeChangesVelocityAsDefined) {
    const float mass = 2, dt = 1.0f / 60.0f, r = 0.5f;
    const float inertia = 0.4f * mass * r * r;  // a solid sphere
    struct Case {
        ForceMode mode;
        bool torque;
        float expected;
    } cases[] = {
        {ForceMode::Force, false, 6 * dt / mass},
        {ForceMode::Acceleration, false, 6 * dt},
        {ForceMode::Impulse, false, 6 / mass},
        {ForceMode::VelocityChange, false, 6},
        {ForceMode::Force, true, 6 * dt / inertia},
        {ForceMode::Acceleration, true, 6 * dt},
        {ForceMode::Impulse, true, 6 / inertia},
        {ForceMode::VelocityChange, true, 6},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        GameObject* ball = Ball("ball", {0, 5, 0}, r, mass);
        Rigidbody* rb = Body(ball);
        rb->useGravity = false;
        // The spin is compared again three steps later to 0.1%, so drag must not eat into it.
        // Linear drag keeps its default, which the linear cases rely on being negligible.
        rb->angularDrag = 0;
        // The impulse torque has to reach 30 rad/s, so the cap is lifted well above that.
        rb->maxAngularVelocity = 1000;
        Steps(1);  // settings take effect
        for (int twice = 0; twice < 2; ++twice) {  // two calls before the step add up
            if (c.torque) rb->AddTorque({0, 0, 3}, c.mode);
            else rb->AddForce({0, 0, 3}, c.mode);
        }
        Steps(1);
        float got = c.torque ? rb->angularVelocity().z : rb->velocity().z;
        // The tolerance is relative because the expected values range from 0.05 to 30.
        EXPECT_NEAR(got, c.expected, 1e-3f * c.expected) << "mode " << static_cast<int>(c.mode) << " torque " << c.torque;
        Steps(3);  // nothing lingers into later steps
        float later = c.torque ? rb->angularVelocity().z : rb->velocity().z;
        EXPECT_NEAR(later, c.expected, 1e-3f * c.expected);
    }
}

TEST_F(Bodies, DragSlowsByItsRatePerStep) {
    // A heavy drag too: a held weapon's angular drag of 20 once stopped every turn dead.
    struct Case { float drag, angularDrag; };
    for (Case c : {Case{3, 6}, Case{20, 45}}) {
        Runtime::Get().Reset();
        GameObject* ball = Ball("ball", {0, 5, 0});
        Rigidbody* rb = Body(ball);
        rb->useGravity = false;
        rb->drag = c.drag;
        rb->angularDrag = c.angularDrag;
        rb->maxAngularVelocity = 100;
        // The drag settings get a step of their own first, so that the step after the velocities
        // are set is the one measured.
        Steps(1);
        rb->SetVelocity({0, 0, 10});
        rb->SetAngularVelocity({0, 10, 0});
        Steps(1);
        EXPECT_NEAR(rb->velocity().z, 10 * (1 - c.drag / 60.0f), 1e-3f) << "drag " << c.drag;
        EXPECT_NEAR(rb->angularVelocity().y, 10 * (1 - c.angularDrag / 60.0f), 1e-3f) << "angular drag " << c.angularDrag;
    }
}

// The push depends on the gap to the ball's surface: a gap of 1 gives 10·(1 - 1/4) = 7.5, and gaps
// of 4 and 6 give nothing. Measuring to the ball's centre would give 7.25 for the same ball and
// fail.
TEST_F(Bodies, ExplosionPushFallsLinearlyToZeroAtTheRadius) {
    const float radius = 4, force = 10, r = 0.1f;
    // Distances to the body's nearest point.
    for (float d : {0.0f, 1.0f, 2.0f, 3.0f, 3.9f, 4.0f, 6.0f}) {
        Runtime::Get().Reset();
        // The centre sits at d + r so that d is the free gap. At d = 0 the explosion lies on the
        // surface, and the push still has a clear direction along +z.
        GameObject* ball = Ball("ball", {0, 5, d + r}, r);
        Rigidbody* rb = Body(ball);
        rb->useGravity = false;
        Steps(1);
        rb->AddExplosionForce(force, {0, 5, 0}, radius, 0, ForceMode::Impulse);
        // Read without a step in between, so the impulse must show in the velocity at once.
        // Comparing it directly with the impulse also relies on the ball's default mass being 1.
        Vector3 v = rb->velocity();
        float expected = d >= radius ? 0 : force * (1 - d / radius);
        EXPECT_NEAR(v.magnitude(), expected, 1e-3f) << "distance " << d;
        // Beyond the radius the velocity is zero and dividing by its length would give NaN, so the
        // direction is checked just for real pushes.
        if (expected > 0) {
            EXPECT_NEAR(v.z / v.magnitude(), 1, 1e-4f) << "pushed straight away";
        }
    }
}

// The offset lowers the point the push comes from, which changes its direction but not its
// strength. With the near surface 2 away, an offset of 1 gives atan(1/2) = 26.565°; aiming at the
// ball's centre 2.1 away would give about 25.5° and fail.
TEST_F(Bodies, ExplosionUpwardOffsetTiltsThePushUp) {
    struct Case {
        float upwards;
        float expectedAngle;  // degrees above the horizontal
    } cases[] = {{0, 0}, {1, 26.565f}, {2, 45}};  // atan(offset / 2)
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        GameObject* ball = Ball("ball", {0, 5, 2.1f}, 0.1f);
        Rigidbody* rb = Body(ball);
        rb->useGravity = false;
        Steps(1);
        rb->AddExplosionForce(10, {0, 5, 0}, 4, c.upwards, ForceMode::Impulse);
        Vector3 v = rb->velocity();
        EXPECT_NEAR(std::atan2(v.y, v.z) * Mathf::Rad2Deg, c.expectedAngle, 0.1f) << "offset " << c.upwards;
        // Stays 5 for the three offsets. Taking the distance from the lowered point would make it
        // sqrt(5) at offset 1 and cut the strength to about 4.4.
        EXPECT_NEAR(v.magnitude(), 10 * (1 - 2 / 4.0f), 1e-3f) << "the strength still counts from the centre";
    }
}

// Overdrives an oblong box, whose inertia differs per axis, and checks the length of the spin
// vector rather than its separate components.
TEST_F(Bodies, AngularSpeedNeverExceedsItsCap) {
    for (float cap : {5.0f, 7.0f, 20.0f}) {
        Runtime::Get().Reset();
        GameObject* box = Box("box", {0, 5, 0}, {0.4f, 1, 0.2f});
        Rigidbody* rb = Body(box);
        rb->useGravity = false;
        rb->maxAngularVelocity = cap;
        float peak = 0;
        for (int i = 0; i < 60; ++i) {
            // The x part alone would add 100000/60, about 1667 rad/s, in one step, so the limit is
            // under pressure from the first step on.
            rb->AddTorque({100000, 30000, 1000}, ForceMode::Acceleration);
            Steps(1);
            peak = std::max(peak, rb->angularVelocity().magnitude());
            // The small factor leaves room for float rounding. An assert ends the test at the
            // first violation instead of repeating it for the remaining steps.
            ASSERT_LE(rb->angularVelocity().magnitude(), cap * 1.0001f) << "step " << i;
        }
        EXPECT_GT(peak, cap * 0.99f) << "the cap is reached, not undercut";
    }
}

// Pushes along locked and free axes together: the locked ones must stay at zero while the free
// ones still respond, which shows that the locks do not simply stop the body.
TEST_F(Bodies, FrozenAxesKeepABodyOnThePlane) {
    GameObject* box = Box("box", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody* rb = Body(box);
    rb->useGravity = false;
    rb->constraints.freezePositionX = true;
    rb->constraints.freezeRotationY = true;
    rb->constraints.freezeRotationZ = true;
    Steps(1);
    for (int i = 0; i < 30; ++i) {
        rb->AddForce({50, 0, 20});
        rb->AddTorque({3, 3, 3}, ForceMode::Acceleration);
        Steps(1);
    }
    // A second way to push against the lock, independent of mass. Unchecked, a speed of 10 would
    // shift the box by 10/60 = 0.167 in the next step.
    rb->AddForce({10, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_FLOAT_EQ(box->transform()->position().x, 0);
    EXPECT_GT(box->transform()->position().z, 1);
    Vector3 w = rb->angularVelocity();
    EXPECT_EQ(w.y, 0);
    EXPECT_EQ(w.z, 0);
    // Thirty steps at 3 rad/s² add up to 1.5 rad/s around x, which leaves some room for drag.
    EXPECT_GT(w.x, 1);
}

// First a heavy ball hits the kinematic wall, then the wall is moved through its parent and has to
// carry a second ball upward.
TEST_F(Bodies, KinematicBodyIsUnmovedByAHitAndMovesWithItsObject) {
    GameObject* stage = GameObject::Create("Stage");
    GameObject* wall = Box("wall", {0, 1, 3}, {2, 2, 0.5f}, 5);
    wall->transform()->SetParent(stage->transform());
    Body(wall)->isKinematic = true;
    GameObject* ball = Ball("ball", {0, 1, 0}, 0.25f, 50);
    Body(ball)->useGravity = false;
    Steps(1);
    Body(ball)->SetVelocity({0, 0, 20});
    // Unhindered, the ball would travel 10 units in this half second, far beyond the wall at z =
    // 3.
    Steps(30);
    EXPECT_EQ(wall->transform()->position(), Vector3(0, 1, 3));
    EXPECT_LT(ball->transform()->position().z, 3 - 0.25f - 0.25f + 0.01f) << "the ball stopped at the wall";
    // The wall moves with its parent (a tween, say) and carries what rests on it.
    GameObject* rider = Ball("rider", {0, 2.26f, 3}, 0.25f);
    // The wall's top is at y = 2 and the rider starts 0.01 above contact, so it settles before its
    // height is taken as the reference.
    Steps(30);
    float before = rider->transform()->position().y;
    for (int i = 0; i < 60; ++i) {
        // The wall's own local position is left alone. Its body has to follow the world pose
        // inherited from the parent, at 0.02 per step or 1.2 units per second.
        stage->transform()->Translate({0, 0.02f, 0});
        Steps(1);
    }
    EXPECT_NEAR(wall->transform()->position().y, 1 + 1.2f, 1e-4f);
    // The transform and the simulated body are checked separately, since one could move without
    // the other.
    EXPECT_NEAR(Body(wall)->position().y, 1 + 1.2f, 1e-4f);
    EXPECT_NEAR(rider->transform()->position().y - before, 1.2f, 0.05f) << "lifted with the wall";
}

TEST_F(Bodies, KinematicSwitchAtRunTime) {
    Floor();
    GameObject* box = Box("box", {0, 3, 0}, {1, 1, 1});
    // A third of a second drops the box by about 0.55, so it is still well above the floor when it
    // is frozen.
    Steps(20);
    Rigidbody* rb = Body(box);
    rb->isKinematic = true;
    float y = box->transform()->position().y;
    Steps(30);
    // Compared exactly: a kinematic body should not drift by even a rounding error.
    EXPECT_EQ(box->transform()->position().y, y) << "frozen in the air";
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    rb->isKinematic = false;
    rb->SetVelocity({0, 2, 0});  // takes the switch at once
    EXPECT_EQ(rb->velocity(), Vector3(0, 2, 0));
    // Two seconds cover the short rise of about 0.2, the fall of roughly 2.2 and the settling.
    Steps(120);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f) << "fell to the floor after the switch back";
}

TEST_F(Bodies, PathAtAFinerStepAndHalfTimeScaleMatchesTheNormalOne) {
    // Runs the same throw under the given step and time scale and returns the position after each
    // frame, so path[i] belongs to i + 1 frames.
    auto run = [this](float fixedStep, float scale, int frames) {
        Runtime::Get().Reset();
        Time::SetFixedDeltaTime(fixedStep);
        Time::SetTimeScale(scale);
        GameObject* ball = Ball("ball", {0, 50, 0}, 0.2f);
        Body(ball)->SetVelocity({0, 6, 3});
        std::vector<Vector3> path;
        for (int i = 0; i < frames; ++i) {
            Steps(1);
            path.push_back(ball->transform()->position());
        }
        return path;
    };
    std::vector<Vector3> normal = run(1.0f / 60, 1, 60);
    std::vector<Vector3> slow = run(1.0f / 120, 0.5f, 120);
    // Two real frames of the slow run are one of the normal run in game time.
    for (int i = 9; i < 60; i += 10) {
        // The start is subtracted first. Otherwise 1% of a height near 50 would allow half a unit
        // of error.
        Vector3 a = normal[static_cast<std::size_t>(i)] - Vector3(0, 50, 0);
        // Index i holds i + 1 normal frames, so the match is 2(i + 1) slow frames at index 2i + 1.
        // For i = 9 that is index 19, and both are at 1/6 s.
        Vector3 b = slow[static_cast<std::size_t>(2 * i + 1)] - Vector3(0, 50, 0);
        EXPECT_NEAR(b.y, a.y, 0.01f * std::fabs(a.y) + 1e-4f) << "frame " << i;
        EXPECT_NEAR(b.z, a.z, 0.01f * std::fabs(a.z)) << "frame " << i;
    }
    // At half speed the slow run is only half way after the same number of real frames.
    Vector3 halfway = slow[59] - Vector3(0, 50, 0);
    // Index 59 of the slow run is 60 · 1/120 s and index 29 of the normal run is 30 · 1/60 s, both
    // half a second.
    Vector3 reference = normal[29] - Vector3(0, 50, 0);
    EXPECT_NEAR(halfway.z, reference.z, 0.01f * reference.z);
}

TEST_F(Bodies, NonFiniteBodyIsLoggedOnceAndPutBackToRest) {
    GameObject* bad = Ball("Runaway", {0, 5, 0});
    GameObject* good = Ball("Neighbour", {0, 5, 2});
    Steps(1);
    Vector3 before = bad->transform()->position();
    // Two finite pushes whose sum overflows inside the simulation.
    Body(bad)->AddForce({0, 3e38f, 0}, ForceMode::VelocityChange);
    // Either push fits in a float, whose maximum is about 3.4e38, but together they make 6e38 and
    // become infinite.
    Body(bad)->AddForce({0, 3e38f, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_TRUE(bad->transform()->position().IsFinite());
    // The body returns to where it was before the bad step, not to the origin or some other
    // default.
    EXPECT_NEAR(bad->transform()->position().y, before.y, 0.01f);
    EXPECT_EQ(Body(bad)->velocity(), Vector3::zero());
    // Game code writes nonsense too: refused, and no second warning for the same body.
    Body(bad)->SetVelocity({NAN, 0, 0});
    bad->transform()->SetPosition({0, INFINITY, 0});
    Steps(30);
    EXPECT_TRUE(bad->transform()->position().IsFinite());
    int mentions = 0;
    // Adds 1 for a warning that contains the name, however often the name occurs in it.
    for (const std::string& w : log->warnings) mentions += w.find("Runaway") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    EXPECT_TRUE(good->transform()->position().IsFinite());
    // The neighbour has fallen for 32 steps, over half a second. The bound takes 90% of a
    // half-second fall, about 1.1, so it would catch a world that stopped for everyone.
    EXPECT_LT(good->transform()->position().y, 5 - 0.5f * 9.81f * 0.5f * 0.5f * 0.9f) << "the neighbour falls on";
}

TEST_F(Bodies, SleepsAfterTwoSecondsAloneAndWakesWhenPushed) {
    Floor();
    GameObject* box = Box("box", {0, 0.5f, 0}, {1, 1, 1});
    // Four seconds, twice the time the box should need to fall asleep.
    Steps(240);
    EXPECT_TRUE(Body(box)->IsSleeping());
    Body(box)->AddForce({0, 0, 300});
    // Checked before the next step: the push itself has to wake the body.
    EXPECT_FALSE(Body(box)->IsSleeping());
    Steps(10);
    EXPECT_GT(box->transform()->position().z, 0.01f);
    Body(box)->sleepThreshold = 0;  // never sleeps
    // Five seconds, longer than the wait that put the box to sleep above.
    Steps(300);
    EXPECT_FALSE(Body(box)->IsSleeping());
}

}  // namespace rb::test

namespace rb::test {

// Checks three phases on one body: a world force, no force while disabled, and a force in the
// body's own frame. The speed from the first phase is kept and serves as the baseline for the
// last.
TEST_F(Bodies, AConstantForcePushesWhileEnabled) {
    GameObject* ball = Ball("ball", {0, 5, 0}, 0.25f, 2);
    Rigidbody* rb = Body(ball);
    rb->useGravity = false;
    rb->angularDrag = 0;
    auto* cf = ball->AddComponent<ConstantForce>();
    cf->force = {0, 0, 4};
    Steps(30);
    EXPECT_NEAR(rb->velocity().z, 4 / 2.0f * 0.5f, 1e-3f) << "F/m for half a second";
    cf->SetEnabled(false);
    Steps(30);
    EXPECT_NEAR(rb->velocity().z, 1, 1e-3f);
    // The relative force turns with the body.
    cf->force = {};
    cf->relativeForce = {0, 0, 4};
    rb->SetRotation(Quaternion::Euler(0, 90, 0));  // local forward is world +x now
    cf->SetEnabled(true);
    Steps(30);
    EXPECT_NEAR(rb->velocity().x, 1, 1e-3f);
    // The z speed is still the 1 from the first phase. Had the relative force been applied in
    // world axes, z would be 2 and x would be 0.
    EXPECT_NEAR(rb->velocity().z, 1, 1e-3f);
}

// The friction pairs average to 0.4, 0.6 and 0.8, so from speed 4 the box should slide about 2.04,
// 1.36 and 1.02.
TEST_F(Bodies, MaterialsCombineByTheirAverage) {
    // Sliding: the combined friction stops a box in v² / (2 μ g).
    for (float friction : {0.2f, 0.6f, 1.0f}) {
        Runtime::Get().Reset();
        GameObject* floor = Floor();
        floor->GetComponent<Collider>()->friction = 0.6f;
        GameObject* box = Box("box", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
        box->GetComponent<Collider>()->friction = friction;
        Steps(10);
        Body(box)->SetVelocity({0, 0, 4});
        // The slowest stop takes 4 / (0.4·9.81), about one second, so after four the box is at
        // rest.
        Steps(240);
        float mu = (friction + 0.6f) * 0.5f;
        float expected = 16 / (2 * mu * 9.81f);
        EXPECT_NEAR(box->transform()->position().z, expected, 0.1f * expected) << "friction " << friction;
    }
    // Bouncing: the combined bounciness is the share of the speed kept.
    for (float bounciness : {0.5f, 1.0f}) {
        Runtime::Get().Reset();
        Floor();
        GameObject* ball = Ball("ball", {0, 2.25f, 0}, 0.25f);
        ball->GetComponent<Collider>()->bounciness = bounciness;
        float peak = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            float y = ball->transform()->position().y;
            if (y < 0.3f) landed = true;
            // Peaks count after the landing, or the starting height would win. Subtracting the
            // radius gives the height of the ball's lowest point.
            if (landed) peak = std::max(peak, y - 0.25f);
        }
        // The average with a floor bounciness of 0. The ball drops 2 units and a rebound reaches
        // e² of that: 0.125 for e = 0.25 and 0.5 for e = 0.5.
        float e = bounciness * 0.5f;
        EXPECT_NEAR(peak, e * e * 2, 0.2f * e * e * 2 + 0.01f) << "bounciness " << bounciness;
    }
}

}  // namespace rb::test
