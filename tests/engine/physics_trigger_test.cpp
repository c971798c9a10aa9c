/*
 * Checks which collider overlaps are reported, in what order they are delivered, and what happens
 * when a receiver changes the world during a delivery. A test builds a small scene, attaches
 * recorders, activates the scene, then moves objects between steps and compares the log. An entry
 * names the hearer first, then + for an enter or - for a leave, then the other object; the 2D
 * tests show an enter as *. TakeLog empties the log, so each comparison covers just what came
 * since the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;
using Log = std::vector<std::string>;

namespace {

// Static means a collider without a body, even if the test moves its object; the other two have a
// body that is kinematic or simulated.
enum class Kind { Static, Kinematic, Simulated };

struct PairCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
    Kind mover;
    bool moverTrigger;
    Kind target;
    bool targetTrigger;
    bool reports;
};

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

// Both sides have a recorder, so a report that reaches one side only would fail as well. The
// target is created first and therefore hears first.
TEST_P(TriggerPairs, ReportEnterAndLeaveToBothSidesOrNothing) {
    const PairCase& c = GetParam();
    PhysicsScene p;
    SceneObject& target = p.Object("Target", {0, 0, 0});
    p.Box(target, {1, 1, 1}, c.targetTrigger);
    if (c.target == Kind::Kinematic) p.Body(target, true);
    p.Record(target);
    // A simulated mover starts above the target and is left to gravity; the others are carried
    // along x by the loop.
    const bool falls = c.mover == Kind::Simulated;
    SceneObject& mover = p.Object("Mover", falls ? Vec3{0, 2, 0} : Vec3{-3, 0, 0});
    p.Sphere(mover, 0.4f, c.moverTrigger);
    if (c.mover != Kind::Static) p.Body(mover, c.mover == Kind::Kinematic);
    p.Record(mover);
    p.scene.Activate();

    for (int i = 0; i < 80; ++i) {
        // From -3 in 80 steps of 0.1 the mover ends at 5. With a half width of 0.5 and a radius of
        // 0.4 it overlaps the target between about -0.9 and 0.9, so it goes in and comes out once.
        if (!falls) mover.transform().SetLocalPosition(mover.transform().LocalPosition() + Vec3{0.1f, 0, 0});
        p.Step();
    }
    const Log both{"Target+Mover", "Mover+Target", "Target-Mover", "Mover-Target"};
    EXPECT_EQ(p.TakeLog(), c.reports ? both : Log{});
}

// The last two cases are the silent ones: neither collider is a trigger. One trigger on either
// side is enough for a report, and a bodiless trigger counts too once its object is being moved.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPairs,
    ::testing::Values(PairCase{"KinematicTriggerIntoStaticSolid", Kind::Kinematic, true, Kind::Static, false, true},
                      PairCase{"KinematicTriggerIntoBodilessTrigger", Kind::Kinematic, true, Kind::Static, true, true},
                      PairCase{"KinematicTriggerIntoKinematicTrigger", Kind::Kinematic, true, Kind::Kinematic, true, true},
                      PairCase{"KinematicSolidIntoStaticTrigger", Kind::Kinematic, false, Kind::Static, true, true},
                      PairCase{"MovedBodilessTriggerIntoStaticTrigger", Kind::Static, true, Kind::Static, true, true},
                      PairCase{"MovedBodilessTriggerIntoStaticSolid", Kind::Static, true, Kind::Static, false, true},
                      PairCase{"FallingBodyThroughStaticTrigger", Kind::Simulated, false, Kind::Static, true, true},
                      PairCase{"KinematicSolidIntoStaticSolid", Kind::Kinematic, false, Kind::Static, false, false},
                      PairCase{"KinematicSolidIntoKinematicSolid", Kind::Kinematic, false, Kind::Kinematic, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes overlap by half, but neither has a body and neither moves. This is the counterpart of
// the bodiless cases above, where the mover's object changes place before each step.
TEST(PhysicsTriggers, RestingStaticTriggersDoNotReportEachOther) {
    PhysicsScene p;
    for (auto [name, x] : {std::pair{"A", 0.0f}, {"B", 0.5f}}) {
        SceneObject& prop = p.Object(name, {x, 0, 0});
        p.Box(prop, {1, 1, 1}, true);
        p.Record(prop);
    }
    p.scene.Activate();
    p.Step(3);
    EXPECT_EQ(p.TakeLog(), Log{});
}

// One mover teleported step by step; each step's batch: leaves first, then enters, pairs in
// the order their colliders came into the world, the earlier one hearing first.
TEST(PhysicsTriggers, BatchOrderIsLeavesThenEntersByRegistration) {
    PhysicsScene p;
    for (auto [name, x] : {std::pair{"A", 0.0f}, {"B", 1.5f}, {"C", 10.0f}, {"D", 10.0f}}) {
        SceneObject& zone = p.Object(name, {x, 0, 0});
        p.Box(zone, {1, 1, 1}, true);
        p.Record(zone);
    }
    // Created after the zones, so it comes second in each pair.
    SceneObject& mover = p.Object("M", {0, 0, 0});
    p.Sphere(mover, 0.3f, true);
    p.Body(mover, true);
    p.Record(mover);
    p.scene.Activate();

    struct Move {
        float x;
        Log expected;
    };
    // The second move stays at 0 and expects nothing, because an overlap that merely goes on is
    // not reported again. At 1.5 the mover spans 1.2 to 1.8, clear of A, which ends at 0.5, and
    // inside B. C and D share one place, so their order can come only from registration; as
    // resting triggers they do not report each other.
    const Move moves[] = {
        {0, {"A+M", "M+A"}},
        {0, {}},
        {1.5f, {"A-M", "M-A", "B+M", "M+B"}},
        {10, {"B-M", "M-B", "C+M", "M+C", "D+M", "M+D"}},
        {20, {"C-M", "M-C", "D-M", "M-D"}},
    };
    for (const Move& m : moves) {
        mover.transform().SetLocalPosition({m.x, mover.transform().LocalPosition().y, mover.transform().LocalPosition().z});
        p.Step();
        EXPECT_EQ(p.TakeLog(), m.expected) << "at x " << m.x;
    }
}

struct Rider {
    SceneObject* hitVolume;
    Collider* hitCollider;
    SceneObject* lance;
};

// Two riders whose lances enter each other's hit volume in the same step: the first contact
// knocks its victim out (hit volume off, lance retagged), so the second one no longer counts.
TEST(PhysicsTriggers, EachDeliverySeesWhatTheEarlierOnesDid) {
    PhysicsScene p;
    std::vector<std::string> struck;
    Rider riders[2];
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? 0.0f : 5.0f;
        SceneObject& hit = p.Object(i == 0 ? "HitA" : "HitB", {x, 0, 0});
        Collider& volume = p.Box(hit, {1, 2, 1}, true);
        ContactRecorder& r = p.Record(hit);
        SceneObject& lance = p.Object(i == 0 ? "LanceA" : "LanceB", {x + 2, 0, 0});
        lance.tag = "Weapon";
        p.Box(lance, {0.2f, 0.2f, 1}, true);
        p.Body(lance, true);
        riders[i] = {&hit, &volume, &lance};
        // The index is captured by value because the loop variable is gone when contacts arrive.
        // The riders are captured by reference, so the reaction sees both entries filled in,
        // whichever rider was set up first.
        r.react = [&riders, &struck, i](Collider& other, bool enter) {
            if (!enter || other.Object().tag != "Weapon") return;
            struck.push_back(riders[i].hitVolume->name);
            riders[i].hitCollider->SetEnabled(false);
            riders[i].lance->tag = "Hit";
        };
    }
    p.scene.Activate();
    p.Step();
    // Both lances are moved before the one step, which puts the two contacts in the same batch.
    // Stepping between the moves would deliver them separately and no longer test how one affects
    // the other.
    riders[0].lance->transform().SetLocalPosition({5, 0, 0});
    riders[1].lance->transform().SetLocalPosition({0, 0, 0});
    p.Step();
    // HitA was registered first, so its contact with LanceB comes first and retags LanceA. HitB
    // still hears LanceA enter, as the log shows, but finds the tag "Hit" and strikes nobody.
    EXPECT_EQ(struck, std::vector<std::string>{"HitA"});
    EXPECT_EQ(p.TakeLog(), (Log{"HitA+LanceB", "HitB+LanceA"}));
}

enum class Silence { Disable, Deactivate, Destroy };

class SilencedCollider : public ::testing::TestWithParam<Silence> {};

// Two lances enter the same volume in one step, and the volume silences itself on the first
// contact. What must then be missing is the rest of that batch, including L1's own side of the
// pair, and the leaves later on.
TEST_P(SilencedCollider, GetsNothingMoreFromTheBatchNorLater) {
    PhysicsScene p;
    SceneObject& hit = p.Object("H", {0, 0, 0});
    Collider& volume = p.Box(hit, {1, 1, 1}, true);
    ContactRecorder& recorder = p.Record(hit);
    recorder.react = [&](Collider&, bool) {
        switch (GetParam()) {
        case Silence::Disable: volume.SetEnabled(false); break;
        case Silence::Deactivate: hit.SetActive(false); break;
        case Silence::Destroy: p.scene.Destroy(hit); break;
        }
    };
    SceneObject* lances[2];
    // Both spheres fit inside the box, which reaches from -0.5 to 0.5 in z. Their centres are 0.6
    // apart with radii of 0.15, so they never touch each other and add no entries.
    const float side[2] = {-0.3f, 0.3f};
    for (int i = 0; i < 2; ++i) {
        lances[i] = &p.Object(i == 0 ? "L1" : "L2", {3, 0, side[i]});
        p.Sphere(*lances[i], 0.15f, true);
        p.Body(*lances[i], true);
        p.Record(*lances[i]);
    }
    p.scene.Activate();
    p.Step();
    auto slideTo = [&lances](float x) {
        for (SceneObject* l : lances) {
            Vec3 at = l->transform().LocalPosition();
            at.x = x;
            l->transform().SetLocalPosition(at);
        }
    };
    slideTo(0);
    p.Step();
    EXPECT_EQ(p.TakeLog(), Log{"H+L1"});
    // Removes the object in the Destroy case before the lances slide out, so the steps that follow
    // also run without it.
    p.scene.FlushDestroyed();
    slideTo(3);
    p.Step(2);
    EXPECT_EQ(p.TakeLog(), Log{});
}

// Serves both as the suite's name generator and, through PrintTo, as the way a value is shown on
// failure.
std::string SilenceName(const ::testing::TestParamInfo<Silence>& info) {
    switch (info.param) {
    case Silence::Disable: return "Disabled";
    case Silence::Deactivate: return "Deactivated";
    case Silence::Destroy: return "Destroyed";
    }
    return "";
}

// The index of 0 is a filler: SilenceName reads only the parameter.
void PrintTo(Silence s, std::ostream* os) { *os << SilenceName(::testing::TestParamInfo<Silence>(s, 0)); }

INSTANTIATE_TEST_SUITE_P(Physics, SilencedCollider, ::testing::Values(Silence::Disable, Silence::Deactivate, Silence::Destroy),
                         SilenceName);

// Switched off and on again (a pooled object reused), a collider and its body meet what they
// touch as new ones would: the enter comes again, and the body falls from rest. Destroyed while
// switched off, they leave nothing behind.
TEST(PhysicsTriggers, SwitchedOffAndOnAgainMeetsAsNew) {
    PhysicsScene p;
    p.Floor();
    SceneObject& zone = p.Object("Zone", {0, 1, 0});
    p.Box(zone, {3, 2, 3}, true);
    p.Record(zone);
    SceneObject& piece = p.Object("Piece", {0, 1.5f, 0});
    p.Box(piece, {0.3f, 0.3f, 0.3f});
    Rigidbody& body = p.Body(piece, false);
    // Stands 10 away in x, outside the zone, so it never shows up in the zone's log. It has no
    // body until the piece is switched on again.
    SceneObject& twin = p.Object("Twin", {10, 1.5f, 0});
    p.Box(twin, {0.3f, 0.3f, 0.3f});
    p.scene.Activate();
    p.Step(10);
    EXPECT_EQ(p.TakeLog(), Log{"Zone+Piece"});
    ASSERT_LT(body.Velocity().y, 0);

    piece.SetActive(false);
    // Switching off clears the velocity at once, without waiting for a step; otherwise the piece
    // would go on falling at its old speed when it returns.
    EXPECT_EQ(body.Velocity(), Vec3::Zero());
    p.Step(3);
    piece.transform().SetLocalPosition({0, 1.5f, 0});
    piece.SetActive(true);
    // A body new to the world beside it, dropped from the same height at the same moment.
    Rigidbody& twinBody = p.Body(twin, false);
    p.Step(5);
    // A single enter: going inactive inside the zone gave no leave, and coming back counts as a
    // new meeting.
    EXPECT_EQ(p.TakeLog(), Log{"Zone+Piece"});
    EXPECT_FLOAT_EQ(piece.transform().Position().y, twin.transform().Position().y);
    EXPECT_FLOAT_EQ(body.Velocity().y, twinBody.Velocity().y);

    // The piece is still inside the zone when it goes, so a leftover pair would show up as a leave
    // in the steps below.
    piece.SetActive(false);
    p.scene.Destroy(piece);
    p.scene.FlushDestroyed();
    p.Step(5);
    EXPECT_EQ(p.TakeLog(), Log{});
}

// A body that comes to rest inside a trigger and falls asleep there is still inside it.
TEST(PhysicsTriggers, BodyAsleepInsideATriggerStaysInside) {
    PhysicsScene p;
    p.Floor();
    SceneObject& zone = p.Object("Zone", {0, 0.5f, 0});
    p.Box(zone, {3, 1, 3}, true);
    p.Record(zone);
    SceneObject& crate = p.Object("Crate", {0, 2, 0});
    p.Box(crate, {0.5f, 0.5f, 0.5f});
    Rigidbody& body = p.Body(crate, false);
    p.scene.Activate();
    p.Simulate(5);
    EXPECT_TRUE(body.IsSleeping());
    // Further steps with the body asleep must add neither a leave nor a second enter, so the log
    // of the whole run holds one entry.
    p.Step(10);
    EXPECT_EQ(p.TakeLog(), Log{"Zone+Crate"});
}

TEST(PhysicsTriggers, ReenabledColliderStillInsideEntersAgain) {
    PhysicsScene p;
    SceneObject& zone = p.Object("Z", {0, 0, 0});
    Collider& volume = p.Box(zone, {1, 1, 1}, true);
    p.Record(zone);
    SceneObject& probe = p.Object("P", {0, 0, 0});
    p.Sphere(probe, 0.3f);
    p.Body(probe, true);
    p.scene.Activate();
    p.Step();
    EXPECT_EQ(p.TakeLog(), Log{"Z+P"});
    volume.SetEnabled(false);
    // A step with the volume off lets the old overlap lapse. No leave is logged for it, as the
    // last check shows.
    p.Step();
    volume.SetEnabled(true);
    p.Step();
    EXPECT_EQ(p.TakeLog(), Log{"Z+P"});
}

// A knock-out inside a delivery: colliders turn solid, bodies turn simulated and fly, a new
// collider appears, another body goes away; the world carries on.
TEST(PhysicsTriggers, DeliveriesMayReshapeTheWorld) {
    PhysicsScene p;
    p.Floor();
    SceneObject& zone = p.Object("Zone", {0, 1, 0});
    p.Box(zone, {1, 1, 1}, true);
    ContactRecorder& recorder = p.Record(zone);
    SceneObject& rider = p.Object("Rider", {3, 1, 0});
    Collider& riderShape = p.Box(rider, {0.5f, 0.5f, 0.5f}, true);
    Rigidbody& riderBody = p.Body(rider, true);
    SceneObject& spare = p.Object("Spare", {-3, 1, 0});
    p.Box(spare, {0.5f, 0.5f, 0.5f});
    Rigidbody& spareBody = p.Body(spare, false);
    // Has a body and a recorder but no collider yet, so nothing can meet it until the reaction
    // below gives it a sphere.
    SceneObject& late = p.Object("Late", {0, 1, 0});
    p.Body(late, true);
    p.Record(late);
    recorder.react = [&](Collider& other, bool enter) {
        // The zone later hears Late enter as well; without this guard the whole knock-out would
        // run a second time.
        if (!enter || &other != &riderShape) return;
        riderShape.SetTrigger(false);
        riderBody.Sleep();
        riderBody.SetKinematic(false);
        riderBody.AddExplosionForce(20, {0, 0, 0}, 5, 1, ForceMode::Impulse);
        spareBody.SetEnabled(false);
        p.Sphere(late, 0.3f);
    };
    p.scene.Activate();
    p.Step();
    rider.transform().SetLocalPosition({0.2f, 1, 0});
    p.Step();
    // Read after the step in which its body was switched off. From here on the spare must hang
    // where it is, though it is a simulated body with nothing under it.
    const Vec3 spareHeld = spare.transform().Position();
    EXPECT_EQ(p.TakeLog(), Log{"Zone+Rider"});
    EXPECT_GT(riderBody.Velocity().y, 0);
    p.Step();
    // The sphere added during the last delivery is met one step later, not in the batch that
    // created it. The rider's change from trigger to solid brings no second enter.
    EXPECT_EQ(p.TakeLog(), (Log{"Zone+Late", "Late+Zone"}));
    p.Simulate(3);
    EXPECT_GT(rider.transform().Position().y, 0);
    EXPECT_EQ(spare.transform().Position(), spareHeld);
}

struct Overlay2DCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const Overlay2DCase& c, std::ostream* os) { *os << c.name; }
    Collider2DShape shapeA;
    float turnA;  // degrees about the view axis
    Collider2DShape shapeB;
    Vec3 atB;
    bool overlaps;
};

class Triggers2D : public ::testing::TestWithParam<Overlay2DCase> {};

TEST_P(Triggers2D, EnterOnceWhenTheyStartOverlapping) {
    const Overlay2DCase& c = GetParam();
    PhysicsScene p;
    auto add = [&p](const char* name, Collider2DShape shape, Vec3 at, float turn) -> SceneObject& {
        SceneObject& o = p.Object(name, at);
        o.transform().SetLocalRotation(Quat::AxisAngle({0, 0, 1}, turn));
        Collider2D& c2 = o.AddComponent<Collider2D>();
        c2.shape = shape;
        // All sizes are set whatever the shape: circles go by the radius, boxes by width and
        // height.
        c2.radius = 50;
        c2.width = 200;
        c2.height = 20;
        p.Record(o);
        return o;
    };
    add("A", c.shapeA, {0, 0, 0}, c.turnA);
    // Starts far from A, so that the overlap begins with a move.
    SceneObject& b = add("B", c.shapeB, {1000, 0, 0}, 0);
    p.scene.Activate();
    p.Step();
    b.transform().SetLocalPosition(c.atB);
    p.Step(3);
    const Log entered{"A*B", "B*A"};
    EXPECT_EQ(p.TakeLog(), c.overlaps ? entered : Log{});
    // Out and back in gives a fresh enter; the parting itself leaves no entry in this log.
    b.transform().SetLocalPosition({1000, 0, 0});
    p.Step();
    b.transform().SetLocalPosition(c.atB);
    p.Step();
    EXPECT_EQ(p.TakeLog(), c.overlaps ? entered : Log{});
}

using S2 = Collider2DShape;
// Two circles of radius 50 meet below a distance of 100, so 90 overlaps and 110 does not. A circle
// at y 120 reaches down to 70: the upright box ends at 100 and meets it, the flat one at 10 and
// misses. At 45 degrees the long box runs through (60, 60), the centre of the other.
INSTANTIATE_TEST_SUITE_P(Physics, Triggers2D,
                         ::testing::Values(Overlay2DCase{"CirclesTouching", S2::Circle, 0, S2::Circle, {90, 0, 0}, true},
                                           Overlay2DCase{"CirclesApart", S2::Circle, 0, S2::Circle, {110, 0, 0}, false},
                                           Overlay2DCase{"TurnedBoxReachesCircle", S2::Box, 90, S2::Circle, {0, 120, 0}, true},
                                           Overlay2DCase{"FlatBoxMissesCircle", S2::Box, 0, S2::Circle, {0, 120, 0}, false},
                                           Overlay2DCase{"TurnedBoxesCross", S2::Box, 45, S2::Box, {60, 60, 0}, true},
                                           Overlay2DCase{"ParallelBoxesApart", S2::Box, 0, S2::Box, {0, 30, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
