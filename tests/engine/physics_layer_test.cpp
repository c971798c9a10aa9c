/*
 * Checks that the table of ignored layer pairs governs both trigger reports and solid contacts.
 * The parameterised test sends three kinds of mover through a trigger, with the pair ignored and
 * not ignored. The other tests cover solids on a floor, changes made while two triggers already
 * overlap, and layer numbers outside the table. Contacts are read from the fixture's log, which is
 * emptied at each check, so an expected list covers only the steps since the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;
using Contacts = std::vector<std::string>;

namespace {

// Two different layers inside the table, neither of them 0, because a test below uses layer 0 as a
// third one.
constexpr int kA = 3;
constexpr int kB = 7;

// The first two are triggers moved by hand, with and without a Rigidbody; the last is a solid
// sphere that gravity moves.
enum class Mover { KinematicTrigger, MovedBodilessTrigger, FallingBody };

struct LayerCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }
    Mover mover;
    bool ignored;
};

class LayerPairs : public ::testing::TestWithParam<LayerCase> {};

// A mover on layer A passes through a trigger on layer B: both hear of it unless the two
// layers ignore each other.
TEST_P(LayerPairs, TriggersReportOnlyBetweenLayersThatMeet) {
    const LayerCase& c = GetParam();
    PhysicsScene p;
    if (c.ignored) p.scene.Physics().IgnoreLayerCollision(kA, kB);
    SceneObject& target = p.Object("Target", {0, 0, 0});
    target.layer = kB;
    p.Box(target, {1, 1, 1}, true);
    p.Record(target);
    const bool falls = c.mover == Mover::FallingBody;
    SceneObject& mover = p.Object("Mover", falls ? Vec3{0, 2, 0} : Vec3{-3, 0, 0});
    mover.layer = kA;
    p.Sphere(mover, 0.4f, !falls);
    if (c.mover != Mover::MovedBodilessTrigger) p.Body(mover, c.mover == Mover::KinematicTrigger);
    p.Record(mover);
    p.scene.Activate();

    // A hand-moved sphere goes from x = -3 to about 5 in steps of 0.1. It overlaps the target
    // while its centre lies between about -0.9 and 0.9 (half the box plus the radius 0.4), so it
    // meets the trigger on many steps and is well clear of it at the end.
    for (int i = 0; i < 80; ++i) {
        if (!falls) mover.transform().SetLocalPosition(mover.transform().LocalPosition() + Vec3{0.1f, 0, 0});
        p.Step();
    }
    // The comparison covers order as well: the target, created first, is expected to hear of each
    // contact before the mover.
    const Contacts both{"Target+Mover", "Mover+Target", "Target-Mover", "Mover-Target"};
    EXPECT_EQ(p.TakeLog(), c.ignored ? Contacts{} : both);
}

INSTANTIATE_TEST_SUITE_P(Physics, LayerPairs,
                         ::testing::Values(LayerCase{"KinematicTriggerMeets", Mover::KinematicTrigger, false},
                                           LayerCase{"KinematicTriggerIgnored", Mover::KinematicTrigger, true},
                                           LayerCase{"MovedBodilessTriggerMeets", Mover::MovedBodilessTrigger, false},
                                           LayerCase{"MovedBodilessTriggerIgnored", Mover::MovedBodilessTrigger, true},
                                           LayerCase{"FallingBodyMeets", Mover::FallingBody, false},
                                           LayerCase{"FallingBodyIgnored", Mover::FallingBody, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two solids whose layers ignore each other pass through; the floor still holds a third.
TEST(PhysicsLayers, BodyFallsThroughAFloorOnAnIgnoredLayerOnly) {
    PhysicsScene p;
    p.scene.Physics().IgnoreLayerCollision(kA, kB);
    p.Floor().layer = kB;
    SceneObject& ghost = p.Object("Ghost", {-2, 1, 0});
    ghost.layer = kA;
    p.Sphere(ghost, 0.5f);
    p.Body(ghost, false);
    SceneObject& ball = p.Object("Ball", {2, 1, 0});
    p.Sphere(ball, 0.5f);
    p.Body(ball, false);
    p.scene.Activate();
    p.Simulate(2);
    // The floor spans y = -1 to 0, so a centre below -2 has passed right through it. The ball,
    // whose layer is left at its default, rests with its centre one radius above the top.
    EXPECT_LT(ghost.transform().Position().y, -2);
    EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.05f);
}

// A table change or a layer change while two triggers overlap: they leave at once, and enter
// again when they meet once more.
TEST(PhysicsLayers, ChangesWhileOverlappingLeaveAndEnterAgain) {
    PhysicsScene p;
    SceneObject& target = p.Object("Target", {0, 0, 0});
    target.layer = kB;
    p.Box(target, {1, 1, 1}, true);
    // Only the target records, so each change adds one line to the log rather than two.
    p.Record(target);
    SceneObject& mover = p.Object("Mover", {0, 0, 0});
    mover.layer = kA;
    p.Sphere(mover, 0.4f, true);
    p.Body(mover, true);
    p.scene.Activate();
    p.Step();
    EXPECT_EQ(p.TakeLog(), Contacts{"Target+Mover"});

    PhysicsWorld& world = p.scene.Physics();
    world.IgnoreLayerCollision(kA, kB);
    // Asked with the layers the other way round: the setting belongs to the pair, not to an order.
    EXPECT_TRUE(world.GetIgnoreLayerCollision(kB, kA));
    p.Step();
    EXPECT_EQ(p.TakeLog(), Contacts{"Target-Mover"});
    // Layer 0 against kB is not ignored, so the overlap counts again although neither object
    // moved.
    mover.layer = 0;
    p.Step();
    EXPECT_EQ(p.TakeLog(), Contacts{"Target+Mover"});
    target.layer = kA;
    world.IgnoreLayerCollision(kA, 0);
    p.Step();
    EXPECT_EQ(p.TakeLog(), Contacts{"Target-Mover"});
    world.IgnoreLayerCollision(0, kA, false);
    // Two steps but a single entry: an overlap that merely continues is not reported again.
    p.Step(2);
    EXPECT_EQ(p.TakeLog(), Contacts{"Target+Mover"});
}

TEST(PhysicsLayers, LayerOutsideTheTableIsReportedAndChangesNothing) {
    // Emptied first so that a message left by an earlier test cannot satisfy the search below.
    tiltyard::Log().Clear();
    PhysicsScene p;
    p.scene.Physics().IgnoreLayerCollision(32, kA);
    p.scene.Physics().IgnoreLayerCollision(kA, -1);
    bool said = false;
    for (const std::string& line : tiltyard::Log().Lines())
        said = said || line.find("layer 32 is not between 0 and 31") != std::string::npos;
    EXPECT_TRUE(said);
    // Both rejected calls named kA, so its whole row is checked for a stray change.
    for (int layer = 0; layer < PhysicsWorld::kLayers; ++layer) EXPECT_FALSE(p.scene.Physics().GetIgnoreLayerCollision(kA, layer));
}

}  // namespace
