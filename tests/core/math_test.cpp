/*
 * Pins the edge behaviour of the vector, angle and rotation helpers by calling them directly with
 * values on both sides of a threshold or a clamp. No scene or runtime is involved. The random
 * source keeps global state, so its test seeds it before drawing and again to compare sequences.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Math.h"
#include "core/Random.h"

using namespace tiltyard;

TEST(StepTowards, ReturnsTargetExactlyWhenWithinStep) {
    const Vec3 to{1.0f / 3, 2, -5};
    // The gap of 1/3 is inside the step of 0.4. Exact equality shows that the target itself is
    // returned, not a sum that could be off by rounding.
    EXPECT_EQ(StepTowards({0, 2, -5}, to, 0.4f), to);
    // No distance and no step: this must not divide by zero.
    EXPECT_EQ(StepTowards(to, to, 0), to);
    const Vec3 mid = StepTowards({0, 0, 0}, {10, 0, 0}, 2.5f);
    EXPECT_FLOAT_EQ(mid.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.y, 0);
}

TEST(Normalized, ZeroAtOrBelowTheThreshold) {
    // A length of 0.00001 still counts as zero, while twice that, below, gives a unit vector.
    EXPECT_EQ(Normalized({0.00001f, 0, 0}), Vec3::Zero());
    EXPECT_EQ(Normalized({0, 0, 0}), Vec3::Zero());
    const Vec3 n = Normalized({0, 0.00002f, 0});
    EXPECT_NEAR(n.y, 1, 1e-5);
    EXPECT_NEAR(Normalized({3, 4, 0}).Length(), 1, 1e-6);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        float in, out;
    };
    // 1.5 and 2.5 both give 2, which tells this apart from rounding halves upward. The -0.5 case
    // may yield negative zero, which compares equal to 0.
    for (Case c : {Case{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}, {49.0f, 49}})
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(BlendAngle, TakesTheShorterWayAndClamps) {
    // The short way from 350 to 10 is +20, so halfway is 360. The result is not wrapped back to 0.
    EXPECT_NEAR(BlendAngle(350, 10, 0.5f), 360, 1e-4);
    EXPECT_NEAR(BlendAngle(10, 350, 0.5f), 0, 1e-4);
    // A fraction of 2 is cut to 1 and one of -1 to 0, so the blend never runs past either end.
    EXPECT_NEAR(BlendAngle(0, 90, 2), 90, 1e-4);
    EXPECT_NEAR(BlendAngle(0, 90, -1), 0, 1e-4);
    EXPECT_NEAR(Blend(2.0f, 4.0f, 0.25f), 2.5f, 1e-6);
}

TEST(PositionsEqual, BySquaredDistanceBelowTheThreshold) {
    // A gap of about 0.000005 counts as equal and one of about 0.00002 does not, so the limit lies
    // between them.
    EXPECT_TRUE(PositionsEqual({1, 1, 1}, {1, 1, 1.000005f}));
    EXPECT_FALSE(PositionsEqual({1, 1, 1}, {1, 1, 1.00002f}));
}

TEST(FacingRotation, PointsForwardAndKeepsUp) {
    // The directions include straight back and a climbing one, where a careless construction could
    // flip or roll.
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 0, 1}, Vec3{-3, 0, 0.5f}, Vec3{0.2f, 0.5f, 1}}) {
        const Quat q = FacingRotation(dir);
        const Vec3 f = q * Vec3::Forward();
        const Vec3 n = Normalized(dir);
        EXPECT_NEAR(f.x, n.x, 1e-5);
        EXPECT_NEAR(f.y, n.y, 1e-5);
        EXPECT_NEAR(f.z, n.z, 1e-5);
        const Vec3 right = q * Vec3::Right();
        EXPECT_NEAR(right.y, 0, 1e-5) << "no roll";
    }
    EXPECT_NEAR(FacingRotation({1, 0, 0}).YawDegrees(), 90, 1e-3);
}

TEST(FacingRotation, ZeroDirectionKeepsTheGivenHeading) {
    const Quat keep = Quat::AxisAngle(Vec3::Up(), 30);
    const Quat q = FacingRotation({0, 0, 0}, keep);
    // A zero vector has no heading, so the fallback comes back unchanged. Without one, the result
    // must at least hold no NaN.
    EXPECT_EQ(q, keep);
    EXPECT_TRUE(FacingRotation({0, 0, 0}).IsFinite());
}

TEST(RotationAngle, DegreesBetweenRotations) {
    EXPECT_NEAR(RotationAngle(Quat::Identity(), Quat::AxisAngle(Vec3::Up(), 90)), 90, 1e-3);
    EXPECT_NEAR(RotationAngle(Quat::AxisAngle(Vec3::Up(), 10), Quat::AxisAngle(Vec3::Up(), 10)), 0, 1e-6);
    const Quat half = SphericalBlend(Quat::Identity(), Quat::AxisAngle(Vec3::Up(), 90), 0.5f);
    EXPECT_NEAR(half.YawDegrees(), 45, 1e-3);
    // A fraction of 7 is clamped to 1, so the blend ends on the second rotation.
    EXPECT_NEAR(RotationAngle(SphericalBlend(Quat::Identity(), Quat::AxisAngle(Vec3::Up(), 90), 7), Quat::AxisAngle(Vec3::Up(), 90)), 0, 1e-2);
}

TEST(Random, RangesAndSeeding) {
    Random::Seed(42);
    bool sawLo = false;
    // Integers exclude the upper bound and must be able to hit the lower one, whereas floats may
    // reach both ends.
    for (int i = 0; i < 2000; ++i) {
        const int v = RandomInt(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLo |= v == 0;
        const float f = RandomFloat(1.5f, 3);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 3);
    }
    EXPECT_TRUE(sawLo);
    // An empty range returns its bound instead of failing.
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomFloat(2, 2), 2);
    Random::Seed(7);
    const auto a = Random::Next();
    Random::Seed(7);
    EXPECT_EQ(Random::Next(), a);
}
