#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/Joint.h"
#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {

struct LimitCase {
    const char* name;
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
    float limit;    // degrees
    float resting;  // where gravity leaves it, degrees
    float within;   // a slow swing to hanging straight down may fall asleep a little short
};

// A bar held to the world at one end by a cone along it, left to fall: it comes to rest at
// its swing limit, or hanging straight down when the limit is wider than that.
class ConeSwing : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConeSwing, GravityLeavesTheBarAtItsLimit) {
    const LimitCase& c = GetParam();
    PhysicsScene p;
    SceneObject& bar = p.Object("Bar", {0, 3, 0});
    p.Box(bar, {1, 0.1f, 0.1f}).center = {0.5f, 0, 0};
    p.Body(bar, false).angularDrag = 6;
    Joint& joint = bar.AddComponent<Joint>();
    joint.axis = Vec3::Right();
    joint.swingLimit = c.limit;
    joint.twistLimit = 5;
    p.scene.Activate();
    p.Simulate(8);
    const Vec3 along = bar.transform().Rotation() * Vec3::Right();
    const float swing = std::acos(std::clamp(along.x, -1.0f, 1.0f)) * kRadToDeg;
    EXPECT_NEAR(swing, c.resting, c.within) << "along " << along.x << ", " << along.y << ", " << along.z;
    EXPECT_LT(along.y, 0);  // it swung down, not up
    EXPECT_LT(Distance(bar.transform().Position(), {0, 3, 0}), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Limits, ConeSwing,
                         ::testing::Values(LimitCase{"Narrow", 20, 20, 3}, LimitCase{"Middling", 45, 45, 3}, LimitCase{"Wide", 70, 70, 3},
                                           LimitCase{"WiderThanTheFall", 120, 90, 8}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A bar held at its middle with a weight to one side: the weight turns it about its own axis
// until the twist limit holds it, or until the weight hangs straight down.
class ConeTwist : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConeTwist, GravityLeavesTheWeightAtTheTwistLimit) {
    const LimitCase& c = GetParam();
    PhysicsScene p;
    SceneObject& bar = p.Object("Bar", {0, 3, 0});
    p.Box(bar, {1, 0.1f, 0.1f});
    p.Body(bar, false).angularDrag = 6;
    SceneObject& weight = p.Object("Weight", {0, 0, 0.5f}, &bar);
    p.Box(weight, {0.2f, 0.2f, 0.2f});
    Joint& joint = bar.AddComponent<Joint>();
    joint.axis = Vec3::Right();
    joint.swingLimit = 5;
    joint.twistLimit = c.limit;
    p.scene.Activate();
    p.Simulate(8);
    const Vec3 arm = weight.transform().Position() - bar.transform().Position();
    const float twist = std::atan2(-arm.y, arm.z) * kRadToDeg;
    EXPECT_NEAR(twist, c.resting, c.within) << "arm " << arm.x << ", " << arm.y << ", " << arm.z;
    const Vec3 along = bar.transform().Rotation() * Vec3::Right();
    EXPECT_GT(along.x, std::cos(6 * kDegToRad));  // the axis kept within its swing limit
}

INSTANTIATE_TEST_SUITE_P(Limits, ConeTwist,
                         ::testing::Values(LimitCase{"Narrow", 15, 15, 3}, LimitCase{"Middling", 40, 40, 3},
                                           LimitCase{"WiderThanTheFall", 120, 90, 8}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
