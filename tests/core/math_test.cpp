// Rotations, curves and rounding: the conventions every component relies on.
#include <gtest/gtest.h>

#include "platform/math.h"
#include "platform/reflect.h"

namespace rb {

TEST(MathTest, EulerAnglesApplyZThenXThenY) {
    struct Case { Vector3 euler; };
    for (Case c : {Case{{10, 20, 30}}, Case{{0, 90, 0}}, Case{{45, 0, 0}}, Case{{300, 200, 100}}, Case{{80, 10, 350}}}) {
        Quaternion q = Quaternion::Euler(c.euler);
        // The rightmost factor acts first, so this product turns about z, then x, then y, each
        // about a world axis.
        Quaternion manual = Quaternion::AngleAxis(c.euler.y, Vector3::up()) *
                            Quaternion::AngleAxis(c.euler.x, Vector3::right()) *
                            Quaternion::AngleAxis(c.euler.z, Vector3::forward());
        // q and -q are the same rotation, so the absolute value of the dot product is compared
        // with 1.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(q, manual)), 1, 1e-5);
        // Compares rotations, not angles, because several Euler triples can describe one rotation.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    // Yaw 90 turns +z (forward) to +x.
    Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(Vector3::Distance(f, Vector3::right()), 0, 1e-5);
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUp) {
    for (Vector3 dir : {Vector3{0, 0, 1}, Vector3{0, 0, -1}, Vector3{0, 1, 1}, Vector3{1, 0, 0}, Vector3{0, 1, 0}}) {
        Quaternion q = Quaternion::LookRotation(dir);
        EXPECT_NEAR(Vector3::Distance(q * Vector3::forward(), dir.normalized()), 0, 1e-5);
        // Looking straight up puts forward on the up axis, which leaves no upward part of the
        // object's own up to check.
        if (std::fabs(dir.normalized().y) < 0.99f) {
            EXPECT_GT((q * Vector3::up()).y, 0);
        }
    }
}

TEST(MathTest, CurvesEvaluateAsHermiteSegmentsClampedAtTheEnds) {
    AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_FLOAT_EQ(lin.Evaluate(1), 2);
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(lin.Evaluate(3), 4);
    AnimationCurve flat{{0, 0, 0, 0}, {1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);     // smooth step midpoint
    // With flat tangents the segment is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(flat.Evaluate(0.25f), 0.15625f, 1e-6);
    // Infinite tangents hold the left key's value until the next key's time is reached.
    AnimationCurve step{{0, 1, 0, Mathf::Infinity}, {1, 5, Mathf::Infinity, 0}};
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1);
    EXPECT_FLOAT_EQ(step.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(AnimationCurve{}.Evaluate(3), 0);
    AnimationCurve one{{2, 7, 0, 0}};
    EXPECT_FLOAT_EQ(one.Evaluate(-5), 7);
}

TEST(MathTest, RoundingGoesToTheEvenNeighbourAtHalves) {
    struct Case { float v; int r; };
    // 450.5 lies midway and goes down to the even 450, while 2.51 is past the midpoint and goes to
    // 3.
    for (Case c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{-0.5f, 0}, Case{-1.5f, -2}, Case{2.51f, 3}, Case{450.5f, 450}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.r) << c.v;
    }
    // The signed short way round: 10 - 350 = -340, and one full turn more gives 20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
}

}  // namespace rb
