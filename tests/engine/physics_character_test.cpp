/*
 * Drives a character controller through small scenes and checks where it ends up and whether it
 * counts as grounded. Movement comes from direct calls to Move, without stepping the simulation,
 * so each call has to resolve its own collisions. A scene is built and activated first, then
 * walked for a number of frames. The cases cover landing, sliding along a wall, steps and ramps on
 * either side of the limits, and moves that must be ignored.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/CharacterController.h"
#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {

constexpr float kFrame = 1.0f / 60;

// A capsule 2 high, radius 0.5, standing on its object's origin.
struct CharacterScene : PhysicsScene {
    // Both are null until Place has run, and Walk and At use them unchecked, so Place comes first.
    SceneObject* figure = nullptr;
    CharacterController* controller = nullptr;

    void Place(Vec3 at) {
        figure = &Object("Figure", at);
        controller = &figure->AddComponent<CharacterController>();
    }
    // Frames of walking at `speed` with a constant downward pull, as a character mover does.
    void Walk(Vec3 direction, float speed, int frames) {
        // The pull adds 20 / 60, about 0.33, downward to every frame's move, which keeps the
        // figure pressed to the ground. At speed 3 it goes 0.05 forward per frame.
        for (int i = 0; i < frames; ++i) controller->Move((direction * speed + Vec3{0, -20, 0}) * kFrame);
    }
    Vec3 At() const { return figure->transform().Position(); }
};

TEST(PhysicsCharacter, FallsOntoTheFloorAndIsGrounded) {
    CharacterScene c;
    c.Floor();
    c.Place({0, 1, 0});
    c.scene.Activate();
    // A short move that ends in the air at 0.9, so the figure must not yet count as grounded.
    c.controller->Move({0, -0.1f, 0});
    EXPECT_FALSE(c.controller->isGrounded());
    EXPECT_NEAR(c.At().y, 0.9f, 1e-4f);
    c.Walk({}, 0, 30);
    EXPECT_TRUE(c.controller->isGrounded());
    EXPECT_NEAR(c.At().y, 0, 0.03f);
    EXPECT_GE(c.At().y, 0);
}

TEST(PhysicsCharacter, SlidesAlongAWallItRunsInto) {
    CharacterScene c;
    c.Floor();
    SceneObject& wall = c.Object("Wall", {2.5f, 1.5f, 0});
    c.Box(wall, {1, 3, 20});
    c.Place({0, 0, 0});
    c.scene.Activate();
    // Sixty frames at speed 6 are 6 units, about 4.2 on each axis.
    c.Walk(Normalized({1, 0, 1}), 6, 60);
    const Vec3 at = c.At();
    // The wall's face is at 2.5 - 0.5 = 2, and the capsule's radius keeps the centre 0.5 away from
    // it.
    EXPECT_LE(at.x, 1.5f);
    EXPECT_GT(at.x, 1.4f);
    EXPECT_GT(at.z, 3.5f);  // most of the 4.2 units along the wall
    EXPECT_TRUE(c.controller->isGrounded());
    EXPECT_GT(c.controller->Velocity().z, 0);
}

struct ObstacleCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const ObstacleCase& c, std::ostream* os) { *os << c.name; }
    float height;  // a block's height, or 0 for a ramp
    float rampDegrees;
    bool climbs;
};

class Obstacles : public ::testing::TestWithParam<ObstacleCase> {};

// Step offset 0.3 and slope limit 45 degrees (the defaults).
TEST_P(Obstacles, StepOffsetAndSlopeLimitDecideWhatIsClimbed) {
    const ObstacleCase& o = GetParam();
    CharacterScene c;
    c.Floor();
    SceneObject& obstacle = c.Object("Obstacle", {0, 0, 0});
    if (o.height > 0) {
        // The block is 4 long, so its front face is at x = 2 and a blocked figure stops near 1.5.
        obstacle.transform().SetLocalPosition({4, o.height / 2, 0});
        c.Box(obstacle, {4, o.height, 4});
    } else {
        // A long plank tilted up along +x, its lower edge under the floor at x = 1.
        obstacle.transform().SetLocalRotation(Quat::AxisAngle({0, 0, 1}, o.rampDegrees));
        const Vec3 along = obstacle.transform().LocalRotation() * Vec3::Right();
        // The plank's centre lies 5 along it, half its length, and 0.1 below its surface, half its
        // thickness, so the top surface starts at (1, 0, 0) whatever the angle.
        obstacle.transform().SetLocalPosition(Vec3{1, 0, 0} + along * 5 + obstacle.transform().LocalRotation() * Vec3{0, -0.1f, 0});
        c.Box(obstacle, {10, 0.2f, 4});
    }
    c.Place({0, 0, 0});
    c.scene.Activate();
    // Ninety frames at speed 3 would cover 4.5 units on open ground, enough to pass x = 3 on a
    // climbable obstacle.
    c.Walk({1, 0, 0}, 3, 90);
    if (o.climbs) {
        EXPECT_GT(c.At().x, 3);
        EXPECT_GT(c.At().y, 0.15f);
    } else {
        EXPECT_LT(c.At().x, 2);
        EXPECT_LT(c.At().y, 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, Obstacles,
                         ::testing::Values(ObstacleCase{"LowStep", 0.2f, 0, true}, ObstacleCase{"JustUnderTheStep", 0.28f, 0, true},
                                           ObstacleCase{"JustOverTheStep", 0.34f, 0, false},
                                           ObstacleCase{"KneeHighBlock", 0.55f, 0, false},
                                           ObstacleCase{"GentleRamp", 0, 25, true}, ObstacleCase{"SteepRamp", 0, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsCharacter, MoveWhileNotActiveIsIgnored) {
    CharacterScene c;
    c.Place({0, 0, 0});
    c.scene.Activate();
    c.figure->SetActive(false);
    // An inactive figure must not move, and this call must not be saved up and applied once it is
    // active again.
    c.controller->Move({1, 0, 0});
    EXPECT_EQ(c.At(), Vec3::Zero());
    c.figure->SetActive(true);
    // One NaN in the position would stay there for good, so the whole move is refused.
    c.controller->Move({NAN, 0, 0});
    EXPECT_EQ(c.At(), Vec3::Zero());
}

}  // namespace
