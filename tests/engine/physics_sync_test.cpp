/*
 * Checks that the physics world notices changes to colliders that have long been at rest, and that
 * it does no placement work when nothing has changed. The parameterised tests start from a settled
 * yard, change one transform or one collider setting, take a single step and expect the post to
 * hear the gate enter. The last test reads the world's count of derived placements before and
 * after steps instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;
using Log = std::vector<std::string>;

namespace {

// A static trigger "Gate" resting at x = -3, three levels down from "Yard"; a recorded kinematic
// trigger "Post" at the origin. Long enough at rest that the gate counts as settled.
struct Yard {
    // Members are initialised in the order they are declared, so the scene must come before the
    // objects made in it, and a parent before its child.
    PhysicsScene p;
    SceneObject& yard = p.Object("Yard", {0, 0, 0});
    SceneObject& row = p.Object("Row", {-1.5f, 0, 0}, &yard);
    SceneObject& gate = p.Object("Gate", {-1.5f, 0, 0}, &row);
    SceneObject& post = p.Object("Post", {0, 0, 0});
    SceneObject& elsewhere = p.Object("Elsewhere", {1.5f, 0, 0});
    Collider& gateBox = p.Box(gate, {1, 1, 1}, true);

    Yard() {
        p.Box(post, {1, 1, 1}, true);
        p.Body(post, true);
        // The gate has no recorder, so a meeting shows as Post+Gate alone.
        p.Record(post);
        p.scene.Activate();
        p.Step(5);
    }
};

struct MoveCase {
    const char* name;
    friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
    void (*move)(Yard&);
};

class SettledStatic : public ::testing::TestWithParam<MoveCase> {};

TEST_P(SettledStatic, IsSeenWhereItWasMovedInTheVeryNextStep) {
    Yard y;
    // Nothing may have touched while settling, or the entry below could come from the setup.
    ASSERT_EQ(y.p.TakeLog(), Log{});
    GetParam().move(y);
    y.p.Step();
    EXPECT_EQ(y.p.TakeLog(), Log{"Post+Gate"});
}

// Each case brings the gate onto the post at x 0. Moving the row gives 1.5 - 1.5 = 0; turning it
// half round gives -1.5 + 1.5 = 0. Scaling the yard to 0.1 puts the gate at -0.3, inside the
// post's -0.5 to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Physics, SettledStatic,
    ::testing::Values(MoveCase{"ItsOwnObjectMoved", [](Yard& y) { y.gate.transform().SetLocalPosition({1.5f, 0, 0}); }},
                      MoveCase{"ItsParentMoved", [](Yard& y) { y.row.transform().SetLocalPosition({1.5f, 0, 0}); }},
                      MoveCase{"ItsTopObjectMoved", [](Yard& y) { y.yard.transform().SetLocalPosition({3, 0, 0}); }},
                      MoveCase{"ItsParentTurned",
                               [](Yard& y) { y.row.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Up(), 180)); }},
                      MoveCase{"ItsTopObjectScaledDown", [](Yard& y) { y.yard.transform().SetLocalScale({0.1f, 1, 1}); }},
                      MoveCase{"ReparentedKeepingItsLocalPlacement",
                               [](Yard& y) { y.gate.transform().SetParent(&y.elsewhere, false); }}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

struct SettingCase {
    const char* name;
    friend void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }
    void (*change)(Collider&);
};

class SettledStaticSetting : public ::testing::TestWithParam<SettingCase> {};

// The gate's box ends 2 short of the post's; a changed volume reaches it without any move.
TEST_P(SettledStaticSetting, RebuildsItsShapeInTheVeryNextStep) {
    Yard y;
    GetParam().change(y.gateBox);
    y.p.Step();
    EXPECT_EQ(y.p.TakeLog(), Log{"Post+Gate"});
}

// With the gate still at -3, a width of 6 spans -6 to 0 and a radius of 3 reaches 0 too. The
// shifted centre lands at -0.5, so that box spans -1 to 0.
INSTANTIATE_TEST_SUITE_P(
    Physics, SettledStaticSetting,
    ::testing::Values(SettingCase{"SizeGrown", [](Collider& c) { c.size = {6, 1, 1}; }},
                      SettingCase{"CentreShifted", [](Collider& c) { c.center = {2.5f, 0, 0}; }},
                      SettingCase{"TurnedIntoALargeSphere",
                                  [](Collider& c) {
                                      c.shape = ColliderShape::Sphere;
                                      c.radius = 3;
                                  }}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

TEST(PhysicsSync, StepsWithNothingMovedDeriveNoPlacement) {
    PhysicsScene p;
    p.Floor();
    SceneObject& props = p.Object("Props", {0, 0, 0});
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 50; ++i) {
        // Ten columns and five rows, 2 apart. The crates have no body and share a parent.
        crates.push_back(&p.Object("Crate", {static_cast<float>(i % 10) * 2, 0.5f, static_cast<float>(i / 10) * 2}, &props));
        p.Box(*crates.back(), {1, 1, 1});
    }
    SceneObject& stand = p.Object("Stand", {-5, 1, 0});
    p.Box(stand, {1, 1, 1});
    p.Body(stand, true);
    p.scene.Activate();
    p.Step(3);

    // The first steps may derive placements for the new objects, so the count is taken after them.
    const std::uint64_t settled = p.scene.Physics().PlacementsDerived();
    p.Step(10);
    EXPECT_EQ(p.scene.Physics().PlacementsDerived(), settled);

    // One crate moved: its own placement is the only one worked out again.
    crates[7]->transform().SetLocalPosition({30, 0.5f, 0});
    p.Step();
    EXPECT_EQ(p.scene.Physics().PlacementsDerived(), settled + 1);
}

}  // namespace
