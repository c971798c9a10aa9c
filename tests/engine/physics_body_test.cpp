/*
 * Checks rigid bodies by building small scenes, activating them, stepping the simulation and
 * comparing positions, velocities and logs with values worked out by hand. Bodies are pushed by
 * explosions, dropped, carried, switched between kinematic and simulated, and given shapes on
 * child objects or fitted to a mesh. The last part throws a jointed ragdoll from inside a trigger
 * delivery and waits for it to sleep. Objects and settings are set up before Activate unless a
 * test is about a change during play, and forces are given after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "physics_fixture.h"
#include "physics_ragdoll.h"
#include "support/log_lines.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {

// Compares each axis by itself, so the tolerance bounds the error per component and not the
// distance.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ExplosionCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const ExplosionCase& c, std::ostream* os) { *os << c.name; }
    float distance;  // along +x from the centre
    float upwardsModifier;
    ForceMode mode;
    Vec3 velocity;  // after the call (impulse) or after one step (force)
};

class Explosion : public ::testing::TestWithParam<ExplosionCase> {};

// Strength 10, radius 5, mass 2: full strength gives a velocity change of 5 at the centre.
TEST_P(Explosion, FallsOffLinearlyToTheRadius) {
    const ExplosionCase& c = GetParam();
    PhysicsScene p;
    SceneObject& ball = p.Object("Ball", {c.distance, 0, 0});
    p.Sphere(ball, 0.2f);
    Rigidbody& body = p.Body(ball, false, false);
    body.mass = 2;
    p.scene.Activate();
    body.AddExplosionForce(10, {0, 0, 0}, 5, c.upwardsModifier, c.mode);
    // An impulse changes the velocity at once, while a force has to be integrated by a step. Half
    // way out the force is 10 * (1 - 2.5 / 5) = 5, which on mass 2 gives 2.5 per second, times
    // kStep.
    if (c.mode == ForceMode::Force) p.Step();
    ExpectNear(body.Velocity(), c.velocity, 1e-4f);
}

// Lowering the centre by 1 tilts the push at 2.5 units upward: (2.5, 1) normalised.
const float kTilt = 1 / std::sqrt(2.5f * 2.5f + 1);
// At 2.5 units the strength is halved: 5 over mass 2 gives a speed of 2.5. At the centre there is
// no direction to push in, so the full 5 goes straight up. The lift turns the push but keeps the
// falloff of the true distance: kTilt is about 0.371, so the speed of 2.5 splits into about (2.32,
// 0.93). At the radius the factor is 1 - 5 / 5 = 0.
INSTANTIATE_TEST_SUITE_P(
    Physics, Explosion,
    ::testing::Values(ExplosionCase{"AtTheCentreStraightUp", 0, 0, ForceMode::Impulse, {0, 5, 0}},
                      ExplosionCase{"HalfWay", 2.5f, 0, ForceMode::Impulse, {2.5f, 0, 0}},
                      ExplosionCase{"AtTheRadius", 5, 0, ForceMode::Impulse, {0, 0, 0}},
                      ExplosionCase{"Beyond", 6, 0, ForceMode::Impulse, {0, 0, 0}},
                      ExplosionCase{"UpwardLift", 2.5f, 1, ForceMode::Impulse, {2.5f * 2.5f * kTilt, 2.5f * kTilt, 0}},
                      ExplosionCase{"ForceActsOverOneStep", 2.5f, 0, ForceMode::Force, {2.5f * kStep, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsBodies, KinematicBodyIgnoresForces) {
    PhysicsScene p;
    SceneObject& ball = p.Object("Ball", {1, 0, 0});
    p.Sphere(ball, 0.2f);
    Rigidbody& body = p.Body(ball, true);
    p.scene.Activate();
    body.AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
    body.AddForce({5, 0, 0}, ForceMode::Impulse);
    p.Step();
    // Compared exactly, because a kinematic body must not move at all, even after a step that
    // could have applied the impulses.
    EXPECT_EQ(ball.transform().Position(), (Vec3{1, 0, 0}));
}

TEST(PhysicsBodies, DroppedBodyComesToRestAsleepOnTheFloor) {
    PhysicsScene p;
    p.Floor();
    SceneObject& crate = p.Object("Crate", {0, 3, 0});
    // Tilted on all axes, so the crate lands on a corner or an edge and has to settle onto a face.
    // Only then is its centre half its height, 0.5, above the floor.
    crate.transform().SetLocalRotation(Quat::Euler(10, 20, 5));
    p.Box(crate, {1, 1, 1});
    Rigidbody& body = p.Body(crate, false);
    p.scene.Activate();
    p.Simulate(0.3f);
    EXPECT_LT(crate.transform().Position().y, 3);
    EXPECT_FALSE(body.IsSleeping());
    // Long enough to land, stop rocking and fall asleep. Sleeping is checked as well as height
    // because a body that trembles at the right height would never sleep.
    p.Simulate(5);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.05f);
}

// Riding kinematic, flying simulated, held kinematic again where it was.
TEST(PhysicsBodies, SwitchesBetweenKinematicAndSimulatedBothWays) {
    PhysicsScene p;
    p.Floor();
    SceneObject& mount = p.Object("Mount", {0, 2, 0});
    SceneObject& rider = p.Object("Rider", {0, 1, 0}, &mount);
    p.Box(rider, {0.5f, 0.5f, 0.5f});
    Rigidbody& body = p.Body(rider, true);
    p.scene.Activate();
    for (int i = 0; i < 10; ++i) {
        // Ten moves of 0.1 take the mount from x = 0 to 1. The rider hangs 1 above the mount's y
        // of 2, so it must arrive at (1, 3, 0) by following its parent.
        mount.transform().SetLocalPosition(mount.transform().LocalPosition() + Vec3{0.1f, 0, 0});
        p.Step();
    }
    ExpectNear(rider.transform().Position(), {1, 3, 0}, 1e-5f);

    body.SetKinematic(false);
    p.Simulate(0.5f);
    const Vec3 flying = rider.transform().Position();
    EXPECT_LT(flying.y, 3);
    // Held again in mid-air: the position must stay exactly where the fall was stopped, and the
    // fall's speed must not linger in Velocity.
    body.SetKinematic(true);
    p.Simulate(0.5f);
    EXPECT_EQ(rider.transform().Position(), flying);
    EXPECT_EQ(body.Velocity(), Vec3::Zero());
}

TEST(PhysicsBodies, BodyAddedAtRunTimeTakesTheCollidersAlong) {
    PhysicsScene p;
    p.Floor();
    SceneObject& figure = p.Object("Figure", {0, 2, 0});
    p.Box(figure, {0.5f, 0.5f, 0.5f});
    p.scene.Activate();
    p.Step(5);
    // A collider without a body does not fall, so the height is still exactly 2 after five steps.
    EXPECT_EQ(figure.transform().Position().y, 2);
    // Added while the scene is running: the box already in the world has to become this body's
    // shape, or the figure would hang in the air or fall through the floor. At rest its centre is
    // half of 0.5 above the floor.
    figure.AddComponent<Rigidbody>();
    p.Simulate(3);
    EXPECT_NEAR(figure.transform().Position().y, 0.25f, 0.05f);
}

// A body whose colliders sit on child objects: their shapes are the body's, and a contact
// names the child collider that touched.
TEST(PhysicsBodies, CollidersOnChildObjectsArePartsOfTheBody) {
    PhysicsScene p;
    p.Floor();
    SceneObject& pad = p.Object("Pad", {0, 0.05f, 0});
    // The trigger fills the space from y = 0 to 0.1, just above the floor, so whatever comes to
    // rest on the floor here touches it.
    p.Box(pad, {3, 0.1f, 3}, true);
    p.Record(pad);
    SceneObject& cart = p.Object("Cart", {0, 2, 0});
    p.Box(cart, {1, 0.2f, 1});
    p.Body(cart, false);
    SceneObject& base = p.Object("Base", {0, -0.5f, 0}, &cart);
    p.Box(base, {1, 0.2f, 1});
    p.scene.Activate();
    p.Simulate(4);
    // The lower box rests with its centre at 0.1, and the cart's origin is 0.5 above that, so 0.6.
    // The cart's own box then spans 0.5 to 0.7 and never reaches the pad, which is why Base alone
    // is logged.
    EXPECT_NEAR(cart.transform().Position().y, 0.6f, 0.05f);
    EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"Pad+Base"});
}

// Resting on its lowered part, the cart stands higher once the game lowers the part further;
// the part stays where it was set while the cart tumbles and slides about.
TEST(PhysicsBodies, APartMovedByTheGameMovesASimulatedBodysShape) {
    PhysicsScene p;
    p.Floor();
    SceneObject& cart = p.Object("Cart", {0, 2, 0});
    cart.transform().SetLocalRotation(Quat::Euler(25, 10, 15));
    p.Box(cart, {1, 0.2f, 1});
    Rigidbody& body = p.Body(cart, false);
    SceneObject& base = p.Object("Base", {0, -0.5f, 0}, &cart);
    p.Box(base, {1, 0.2f, 1});
    p.scene.Activate();
    p.Simulate(4);
    EXPECT_NEAR(cart.transform().Position().y, 0.6f, 0.05f);
    // Exact, because the simulation moves the body as a whole and must not write a rounded
    // position back into the child.
    EXPECT_EQ(base.transform().LocalPosition(), (Vec3{0, -0.5f, 0}));
    base.transform().SetLocalPosition({0, -1, 0});
    // By now the cart may be asleep, and the shape's new place matters only to a body that is
    // simulated again. The part's centre settles at 0.1 with the cart's origin 1 above it, so 1.1.
    body.WakeUp();
    p.Simulate(2);
    EXPECT_NEAR(cart.transform().Position().y, 1.1f, 0.05f);
}

TEST(PhysicsBodies, FittedBoxTakesTheMeshBounds) {
    PhysicsScene p;
    SceneObject& prop = p.Object("Prop", {0, 0, 0});
    MeshRenderer& mesh = prop.AddComponent<MeshRenderer>();
    mesh.size = {2, 1, 3};
    mesh.offset = {0, 0.5f, 0};
    SceneObject& bare = p.Object("Bare", {10, 0, 0});
    // The probe lies inside the mesh's box, which spans y 0 to 1 and z -1.5 to 1.5, but outside a
    // unit cube at the origin. Touching it proves that both size and offset reached the physics
    // shape.
    SceneObject& probe = p.Object("Probe", {0, 0.9f, 1.4f});
    p.Sphere(probe, 0.05f);
    p.Body(probe, true);
    p.scene.Activate();

    // Fitted after Activate, so the collider also has to join a world that is already running.
    Collider& fitted = Collider::AddFittedBox(prop);
    fitted.SetTrigger(true);
    p.Record(prop);
    EXPECT_EQ(fitted.size, (Vec3{2, 1, 3}));
    EXPECT_EQ(fitted.center, (Vec3{0, 0.5f, 0}));
    p.Step();
    EXPECT_EQ(p.TakeLog(), std::vector<std::string>{"Prop+Probe"});

    tiltyard::Log().Clear();
    Collider& plain = Collider::AddFittedBox(bare);
    // With no mesh to measure, the box falls back to one unit a side and the log names the object.
    EXPECT_EQ(plain.size, Vec3::One());
    EXPECT_TRUE(Logged("\"Bare\" has no mesh"));
}

TEST(PhysicsBodies, BadValuesAreReportedAndReplaced) {
    tiltyard::Log().Clear();
    PhysicsScene p;
    p.Floor();
    SceneObject& ball = p.Object("Ball", {0, 2, 0});
    // The radius, the mass and the solver iterations are all out of range. Each must be reported
    // and replaced by a usable value, so that the ball still falls and rests as usual.
    p.Sphere(ball, -1);
    Rigidbody& body = p.Body(ball, false);
    body.mass = 0;
    p.scene.Physics().solverIterations = 0;
    p.scene.Activate();
    // A single non-finite force taken into the velocity would spread to the position and stay
    // there, so both calls must be dropped whole.
    body.AddForce({NAN, 0, 0}, ForceMode::Impulse);
    body.AddExplosionForce(10, {0, 0, 0}, INFINITY);
    p.Simulate(3);
    EXPECT_TRUE(Logged("mass of the body on \"Ball\""));
    EXPECT_TRUE(Logged("radius of the collider on \"Ball\""));
    EXPECT_TRUE(Logged("force on \"Ball\" is not finite"));
    EXPECT_TRUE(Logged("explosion on \"Ball\" is not finite"));
    EXPECT_TRUE(Logged("solver iterations must be between 1 and 100; using 10"));
    EXPECT_TRUE(ball.transform().Position().IsFinite());
    EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.05f);  // the default radius
}

// A long bar in empty space, struck by a ball near one end and off its middle, tumbles about a
// slanted axis; its spin a little later and again half a second on, while it flies free.
struct Spin {
    Vec3 early, later;
};
// Runs the same strike with or without gyroscopic forces and returns the bar's spin at 0.5 s and
// at 1 s.
Spin SpinAfterAStrike(bool gyroscopicForces) {
    PhysicsScene p;
    p.scene.Physics().gravity = Vec3::Zero();
    p.scene.Physics().gyroscopicForces = gyroscopicForces;
    SceneObject& bar = p.Object("Bar", {0, 0, 0});
    p.Box(bar, {2, 0.2f, 0.4f});
    // With no gravity and no angular drag, nothing slows or turns the bar between the two readings
    // except the gyroscopic term under test.
    p.Body(bar, false, false).angularDrag = 0;
    // The ball flies along +z and hits 0.9 along the bar and 0.08 above its middle line. The two
    // offsets give turning about y and about x, hence a slanted axis.
    SceneObject& ball = p.Object("Ball", {0.9f, 0.08f, -1});
    p.Sphere(ball, 0.1f);
    Rigidbody& shot = p.Body(ball, false, false);
    p.scene.Activate();
    shot.SetVelocity({0, 0, 10});
    // The gap is 1 - 0.2 - 0.1 = 0.7, covered in 0.07 s at speed 10, so the strike is long over at
    // the first reading.
    p.Simulate(0.5f);
    Spin spin;
    spin.early = bar.GetComponent<Rigidbody>()->AngularVelocity();
    p.Simulate(0.5f);
    spin.later = bar.GetComponent<Rigidbody>()->AngularVelocity();
    return spin;
}

// With bounds swept over the step or not, a crate dropped from high up lands on the floor.
class SweptBounds : public ::testing::TestWithParam<bool> {};

// Run once for each setting: the option may change how contacts are found, but not where the crate
// ends up.
TEST_P(SweptBounds, ACrateFallingFastStillLandsOnTheFloor) {
    PhysicsScene p;
    p.scene.Physics().sweptBounds = GetParam();
    p.Floor();
    SceneObject& crate = p.Object("Crate", {0, 20, 0});
    p.Box(crate, {1, 1, 1});
    p.Body(crate, false);
    p.scene.Activate();
    p.Simulate(5);
    EXPECT_NEAR(crate.transform().Position().y, 0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, SweptBounds, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Swept" : "NotSwept"); });

TEST(PhysicsBodies, WithoutGyroscopicForcesATumbleKeepsItsAxis) {
    const Spin plain = SpinAfterAStrike(false);
    const Spin gyroscopic = SpinAfterAStrike(true);
    // Both were set tumbling about a slanted axis, not about one of the bar's own.
    for (const Spin& s : {plain, gyroscopic}) {
        EXPECT_GT(std::fabs(s.early.x), 0.1f);
        EXPECT_GT(std::fabs(s.early.y), 0.1f);
    }
    // Without the gyroscopic term the spin stays as it was. With it, a spin about a slanted axis
    // of an uneven box wanders even in free flight, so the later reading must differ.
    ExpectNear(plain.later, plain.early, 1e-4f);
    EXPECT_GT(Distance(gyroscopic.later, gyroscopic.early), 0.05f);
}

// Gives the world position of a point fixed to a bone, so that one joint can be compared as seen
// from both of its bones.
Vec3 AnchorOn(const SceneObject& bone, Vec3 local) { return bone.transform().TransformPoint(local); }

// Carried kinematic on a moving mount (in the world, or kept out of it while carried), then
// thrown off from inside a trigger delivery: the joints hold, and the ragdoll comes to rest
// asleep on the floor, with Bullet's solver passes and with the arena's fewer.
struct ThrowCase {
    int solverIterations;
    bool carriedOutOfWorld;
};

void PrintTo(const ThrowCase& c, std::ostream* out) {
    *out << c.solverIterations << " passes, carried " << (c.carriedOutOfWorld ? "out of" : "in") << " the world";
}

class ThrownRagdoll : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(ThrownRagdoll, JointsHoldAndItSettlesAsleep) {
    const ThrowCase c = GetParam();
    PhysicsScene p;
    p.scene.Physics().solverIterations = c.solverIterations;
    p.Floor();
    SceneObject& mount = p.Object("Mount", {0, 0, 0});
    Ragdoll doll = BuildRagdoll(p.scene, &mount, {0, 0.5f, 0}, true);
    // While carried, the bones are triggers: they report overlaps but push nothing.
    doll.SetTriggers(true);
    if (c.carriedOutOfWorld)
        for (Rigidbody* b : doll.bodies) b->SetInWorld(false);
    // A trigger on the carried ragdoll's path: out of the world, the bones never meet it.
    SceneObject& gate = p.Object("Gate", {1, 1.2f, 0});
    p.Box(gate, {0.2f, 3, 3}, true);
    p.Record(gate);
    std::vector<Vec3> jointOnParent;
    // Where each bone sits on its parent before the throw, in the order of doll.bones. The joint
    // check at the end uses these as the unstretched positions.
    for (SceneObject* bone : doll.bones) jointOnParent.push_back(bone->transform().LocalPosition());
    SceneObject& hit = p.Object("Hit", {0, 1.5f, 0}, &mount);
    Collider& hitVolume = p.Box(hit, {1, 2, 1}, true);
    ContactRecorder& recorder = p.Record(hit);
    SceneObject& lance = p.Object("Lance", {6, 1.5f, 0});
    lance.tag = "Weapon";
    p.Box(lance, {1, 0.1f, 0.1f}, true);
    p.Body(lance, true);
    // Runs inside the trigger delivery, while the physics step is still being handled, so changing
    // bodies, colliders and parents here must not upset that step.
    recorder.react = [&](Collider& other, bool enter) {
        if (!enter || other.Object().tag != "Weapon") return;
        // Switched off first, so the same hit cannot throw the ragdoll a second time.
        hitVolume.SetEnabled(false);
        // The bodies return to the world and turn solid before they become simulated, so none of
        // them flies as a trigger or stays outside.
        for (Rigidbody* b : doll.bodies) b->SetInWorld(true);
        doll.SetTriggers(false);
        for (Rigidbody* b : doll.bodies) {
            b->Sleep();
            b->SetKinematic(false);
        }
        // Freed from the mount before the push, so the mount's transform no longer carries the
        // bones.
        doll.root->transform().SetParent(nullptr);
        for (Rigidbody* b : doll.bodies) b->AddExplosionForce(10, lance.transform().Position(), 5, 1, ForceMode::Impulse);
    };
    p.scene.Activate();

    for (int i = 0; i < 20; ++i) {
        mount.transform().SetLocalPosition(mount.transform().LocalPosition() + Vec3{0.1f, 0, 0});
        p.Step();
    }
    // Twenty moves of 0.1 bring the mount to x = 2, and the first bone must follow it without lag.
    ExpectNear(doll.bones[0]->transform().Position(), {2, 1.5f, 0}, 1e-5f);
    // Counts the gate's contacts with bones by matching the logged text "Gate+" and the bone's
    // name, so other objects crossing the gate do not count.
    const auto gateHeard = [&] {
        return std::count_if(p.log.begin(), p.log.end(), [&doll](const std::string& s) {
            return std::any_of(doll.bones.begin(), doll.bones.end(),
                               [&s](const SceneObject* bone) { return s == "Gate+" + bone->name; });
        });
    };
    if (c.carriedOutOfWorld)
        EXPECT_EQ(gateHeard(), 0);
    else
        EXPECT_GT(gateHeard(), 0);
    // The lance is 1 long, so it now reaches from x = 2.1 to 3.1 and enters the hit volume, which
    // spans 1.5 to 2.5 around the mount. At x = 6 it was out of reach.
    lance.transform().SetLocalPosition({2.6f, 1.5f, 0});
    p.Step();
    // The reaction switches this collider off, so a failure here means the hit was never delivered
    // and the checks below would have no meaning.
    ASSERT_FALSE(hitVolume.enabled());
    EXPECT_FALSE(doll.bodies[0]->isKinematic());

    bool asleep = false;
    // Stops at the first step in which all bodies sleep together. One restless joint would keep
    // the loop going to its limit of 500 steps.
    for (int i = 0; i < 500 && !asleep; ++i) {
        p.Step();
        asleep = true;
        for (Rigidbody* b : doll.bodies) asleep = asleep && b->IsSleeping();
    }
    EXPECT_TRUE(asleep);
    for (std::size_t i = 1; i < doll.bones.size(); ++i) {
        const SceneObject& bone = *doll.bones[i];
        const SceneObject& parent = *bone.transform().Parent();
        // A bone's origin is its joint, so its distance from the remembered point on the parent is
        // how far the joint has been pulled apart.
        const Vec3 own = AnchorOn(bone, Vec3::Zero());
        const Vec3 onParent = AnchorOn(parent, jointOnParent[i]);
        EXPECT_LT(Distance(own, onParent), 0.05f) << bone.name;
        EXPECT_GT(bone.transform().Position().y, -0.05f) << bone.name;
    }
    // The ragdoll must have left the mount, or a throw that never happened would pass as one that
    // settled.
    EXPECT_GT(Distance(doll.bones[0]->transform().Position(), mount.transform().Position()), 0.5f);
}
INSTANTIATE_TEST_SUITE_P(SolverIterations, ThrownRagdoll,
                         ::testing::Values(ThrowCase{10, false}, ThrowCase{5, false}, ThrowCase{3, false},
                                           ThrowCase{10, true}, ThrowCase{5, true}, ThrowCase{3, true}),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) {
                             return std::to_string(info.param.solverIterations) + "Passes" +
                                    (info.param.carriedOutOfWorld ? "CarriedOutOfTheWorld" : "CarriedInTheWorld");
                         });

}  // namespace
