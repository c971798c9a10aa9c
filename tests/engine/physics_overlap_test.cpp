/*
 * Tests ShapesOverlap on spheres, capsules and boxes in two ways. A table of hand-computed
 * placements, mostly just inside or just outside touching distance, checks known answers with the
 * arguments in both orders. A second test draws random shapes and placements and compares the
 * answers with the sign of the distance found by Bullet's own detector. Both describe shapes as
 * TestShape values and build the Bullet objects through Make, so they share one reading of the
 * sizes.
 */
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/Overlap.h"

using tiltyard::physics::ShapesOverlap;

namespace {

enum class Kind { Sphere, Capsule, Box };

// A shape described by its kind and two sizes: radius and total height for capsules (along y),
// radius for spheres, half extents for boxes (sharp, no rounding margin).
struct TestShape {
    Kind kind;
    btVector3 size;
};

// Bullet's capsule takes the distance between the centres of its end caps, not the total height,
// so both radii come off: radius 0.1 and height 2 give 1.8, a segment from -0.9 to 0.9. The height
// must therefore be at least twice the radius.
std::unique_ptr<btConvexShape> Make(const TestShape& s) {
    switch (s.kind) {
    case Kind::Sphere: return std::make_unique<btSphereShape>(s.size.x());
    case Kind::Capsule: return std::make_unique<btCapsuleShape>(s.size.x(), s.size.y() - 2 * s.size.x());
    case Kind::Box: {
        auto box = std::make_unique<btBoxShape>(s.size);
        // Bullet gives a new box a default margin, so it has to be cleared after construction.
        box->setMargin(0);
        return box;
    }
    }
    return nullptr;
}

// The axis need not have unit length, since Bullet divides by its length; it must not be zero. The
// defaults give no rotation.
btTransform Placed(btVector3 at, btVector3 axis = {0, 0, 1}, float degrees = 0) {
    return btTransform(btQuaternion(axis, degrees * SIMD_PI / 180), at);
}

struct OverlapCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
    TestShape a;
    btTransform placedA;
    TestShape b;
    btTransform placedB;
    bool overlap;
};

class Overlaps : public ::testing::TestWithParam<OverlapCase> {};

// The swapped call matters because the two shapes are often of different kinds, and the answer
// must not depend on which comes first.
TEST_P(Overlaps, AgreeWithTheGeometry) {
    const OverlapCase& c = GetParam();
    auto a = Make(c.a);
    auto b = Make(c.b);
    EXPECT_EQ(ShapesOverlap(*a, c.placedA, *b, c.placedB), c.overlap);
    EXPECT_EQ(ShapesOverlap(*b, c.placedB, *a, c.placedA), c.overlap) << "with the sides swapped";
}

const TestShape kBall{Kind::Sphere, {0.5f, 0, 0}};
const TestShape kRod{Kind::Capsule, {0.1f, 2, 0}};   // its segment runs from y -0.9 to 0.9
const TestShape kCube{Kind::Box, {1, 1, 1}};          // from -1 to 1 on every axis
const TestShape kSlab{Kind::Box, {0.5f, 0.5f, 0.5f}};

// The distances bracket the exact limit. Two balls touch at 0.5 + 0.5 = 1, so 0.99 overlaps and
// 1.01 does not; crossed rods touch at 0.2. Off the cube's corner, 1.3 on each axis is 0.3 *
// sqrt(3) = 0.52 away, beyond the ball's radius of 0.5, while 1.28 gives 0.485. The turned cube
// touches the face at 1 + 0.707 = 1.707, between 1.66 and 1.76.
INSTANTIATE_TEST_SUITE_P(
    Physics, Overlaps,
    ::testing::Values(
        OverlapCase{"SpheresJustApart", kBall, Placed({0, 0, 0}), kBall, Placed({1.01f, 0, 0}), false},
        OverlapCase{"SpheresJustOverlapping", kBall, Placed({0, 0, 0}), kBall, Placed({0.99f, 0, 0}), true},
        OverlapCase{"SphereBesideTheRodsMiddle", kBall, Placed({0.59f, 0.3f, 0}), kRod, Placed({0, 0, 0}), true},
        OverlapCase{"SphereBeyondTheRodsEnd", kBall, Placed({0, 1.52f, 0}), kRod, Placed({0, 0, 0}), false},
        OverlapCase{"RodsCrossedApart", kRod, Placed({0, 0, 0}), kRod, Placed({0, 0, 0.21f}, {0, 0, 1}, 90), false},
        OverlapCase{"RodsCrossedTouching", kRod, Placed({0, 0, 0}), kRod, Placed({0, 0, 0.19f}, {0, 0, 1}, 90), true},
        OverlapCase{"RodsSideBySide", kRod, Placed({0, 0, 0}), kRod, Placed({0.19f, 0.5f, 0}), true},
        OverlapCase{"RodsSideBySideApart", kRod, Placed({0, 0, 0}), kRod, Placed({0.21f, 0.5f, 0}), false},
        OverlapCase{"RodWhollyInsideTheCube", kRod, Placed({0.2f, 0, 0}, {0, 0, 1}, 30), kCube, Placed({0, 0, 0}), true},
        OverlapCase{"RodTipOnTheCubeFace", kRod, Placed({0, 1.95f, 0}), kCube, Placed({0, 0, 0}), true},
        OverlapCase{"RodTipOffTheCubeFace", kRod, Placed({0, 2.05f, 0}), kCube, Placed({0, 0, 0}), false},
        // Both ends outside, the middle through the cube.
        OverlapCase{"RodRightThroughTheCube", TestShape{Kind::Capsule, {0.05f, 6, 0}}, Placed({0, 0, 0}, {0, 0, 1}, 90), kCube,
                    Placed({0, 0, 0}), true},
        // Along the cube's edge at (1, 1): 0.1414 away from it, sharp-cornered.
        OverlapCase{"RodAlongTheEdgeTouching", TestShape{Kind::Capsule, {0.15f, 1, 0}}, Placed({1.1f, 1.1f, 0}, {1, 0, 0}, 90), kCube,
                    Placed({0, 0, 0}), true},
        OverlapCase{"RodAlongTheEdgeApart", TestShape{Kind::Capsule, {0.13f, 1, 0}}, Placed({1.1f, 1.1f, 0}, {1, 0, 0}, 90), kCube,
                    Placed({0, 0, 0}), false},
        OverlapCase{"SphereOffTheCubesCorner", kBall, Placed({1.3f, 1.3f, 1.3f}), kCube, Placed({0, 0, 0}), false},
        OverlapCase{"SphereOnTheCubesCorner", kBall, Placed({1.28f, 1.28f, 1.28f}), kCube, Placed({0, 0, 0}), true},
        // A cube turned 45 degrees reaches 0.707 from its centre along x.
        OverlapCase{"TurnedCubeShortOfTheFace", kSlab, Placed({1.76f, 0, 0}, {0, 0, 1}, 45), kCube, Placed({0, 0, 0}), false},
        OverlapCase{"TurnedCubeIntoTheFace", kSlab, Placed({1.66f, 0, 0}, {0, 0, 1}, 45), kCube, Placed({0, 0, 0}), true},
        OverlapCase{"CubeInsideACube", kSlab, Placed({0.1f, 0, 0}, {1, 1, 0}, 20), kCube, Placed({0, 0, 0}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Random shapes and placements against Bullet's closest-points detector (sharp boxes): the two
// must agree wherever the shapes are not within a hair of touching.
TEST(PhysicsOverlap, AgreesWithBulletOnRandomPlacements) {
    // The fixed seed repeats the same cases on each run of a build, so the case number in a
    // failure message can be found again.
    std::mt19937 random(20261223);
    std::uniform_real_distribution<float> unit(0, 1);
    auto randomShape = [&]() {
        // Scales a draw to 0, 1 or 2: 0.4 becomes 1.2 and so kind 1. The remainder catches a draw
        // that rounds up to 1, which would otherwise give 3.
        const int kind = static_cast<int>(unit(random) * 3) % 3;
        if (kind == 0) return TestShape{Kind::Sphere, {0.1f + unit(random), 0, 0}};
        if (kind == 1) {
            const float r = 0.05f + 0.5f * unit(random);
            // Starting from 2 * r keeps the straight part that Make computes from going below
            // zero; it ranges from 0 to 2.
            return TestShape{Kind::Capsule, {r, 2 * r + 2 * unit(random), 0}};
        }
        return TestShape{Kind::Box, {0.05f + unit(random), 0.05f + unit(random), 0.05f + unit(random)}};
    };
    auto placement = [&]() {
        // The small z offset keeps the axis from being zero when the three draws are all 0.5, as a
        // zero vector cannot be normalised.
        const btVector3 axis = btVector3(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f) + btVector3(0, 0, 1e-3f);
        // Centres stay within 1 of the origin on each axis, close enough for shapes of these sizes
        // to overlap often and still miss often.
        return btTransform(btQuaternion(axis.normalized(), unit(random) * 2 * SIMD_PI),
                           btVector3(2 * unit(random) - 1, 2 * unit(random) - 1, 2 * unit(random) - 1));
    };
    int compared = 0, overlapping = 0;
    for (int i = 0; i < 3000; ++i) {
        const TestShape sa = randomShape(), sb = randomShape();
        auto a = Make(sa);
        auto b = Make(sb);
        const btTransform ta = placement(), tb = placement();
        // Bullet's own closest-points detector, margins included: negative when they overlap.
        btGjkPairDetector::ClosestPointInput input;
        input.m_transformA = ta;
        input.m_transformB = tb;
        // The simplex and depth solver are made anew for each case, so nothing carries over from
        // the one before. The depth solver is what lets the detector report a negative distance
        // for shapes that penetrate.
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector detector(a.get(), b.get(), &simplex, &depth);
        btPointCollector closest;
        detector.getClosestPoints(input, closest, nullptr);
        // Cases without a result, or within 0.001 of touching, are skipped before being counted:
        // there rounding could tip either method to the other answer.
        if (!closest.m_hasResult || std::fabs(closest.m_distance) < 1e-3f) continue;
        const bool expected = closest.m_distance < 0;
        ++compared;
        overlapping += expected;
        // Stops at the first disagreement, naming the case and both kinds as their enum numbers: 0
        // sphere, 1 capsule, 2 box.
        ASSERT_EQ(ShapesOverlap(*a, ta, *b, tb), expected)
            << "case " << i << ": kinds " << static_cast<int>(sa.kind) << " and " << static_cast<int>(sb.kind);
    }
    // Both outcomes well represented, or the comparison says little.
    EXPECT_GT(overlapping, compared / 5);
    // Together the bounds demand a share between one fifth and four fifths: with 3000 cases
    // compared, from 601 to 2399 overlaps.
    EXPECT_LT(overlapping, compared * 4 / 5);
}

}  // namespace
