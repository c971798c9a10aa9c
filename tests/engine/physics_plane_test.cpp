#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {

Collider& Plane(SceneObject& o) {
    Collider& c = o.AddComponent<Collider>();
    c.shape = ColliderShape::Plane;
    return c;
}

// Dropped near the plane's origin, far out along it and from high above (meeting it at speed), a
// box and a ball come to rest on it.
TEST(PhysicsPlane, BodiesLandOnItAnywhereAlongIt) {
    PhysicsScene p;
    Plane(p.Object("Ground", {0, 0, 0}));
    struct Drop {
        SceneObject* object;
        float restingHeight;
    };
    std::vector<Drop> drops;
    for (Vec3 at : {Vec3{0, 2, 0}, Vec3{800, 3, -650}, Vec3{-30, 40, 12}}) {
        SceneObject& crate = p.Object("Crate", at);
        p.Box(crate, {1, 1, 1});
        p.Body(crate, false);
        drops.push_back({&crate, 0.5f});
        SceneObject& ball = p.Object("Ball", at + Vec3{3, 0, 0});
        p.Sphere(ball, 0.25f);
        p.Body(ball, false);
        drops.push_back({&ball, 0.25f});
    }
    p.scene.Activate();
    p.Simulate(7);
    for (const Drop& d : drops) {
        EXPECT_NEAR(d.object->transform().Position().y, d.restingHeight, 0.03f) << d.object->name;
        EXPECT_TRUE(d.object->GetComponent<Rigidbody>()->IsSleeping()) << d.object->name;
    }
}

// Raised, the plane is put in again where it now is: what falls afterwards lands on it there.
TEST(PhysicsPlane, MovedItHoldsBodiesWhereItNowIs) {
    PhysicsScene p;
    SceneObject& ground = p.Object("Ground", {0, 0, 0});
    Plane(ground);
    p.scene.Activate();
    p.Step();
    ground.transform().SetLocalPosition({0, 1.5f, 0});
    SceneObject& crate = p.Object("Crate", {2, 4, 0});
    p.Box(crate, {1, 1, 1});
    p.Body(crate, false);
    p.Simulate(3);
    EXPECT_NEAR(crate.transform().Position().y, 2.0f, 0.03f);
}

// Turned over, it is a ceiling: with gravity pulling up, a ball comes to rest under it.
TEST(PhysicsPlane, TurnedOverItHoldsFromAbove) {
    PhysicsScene p;
    p.scene.Physics().gravity = {0, 9.81f, 0};
    SceneObject& ceiling = p.Object("Ceiling", {0, 5, 0});
    ceiling.transform().SetLocalRotation(Quat::Euler(180, 0, 0));
    Plane(ceiling);
    SceneObject& ball = p.Object("Ball", {1, 2, 0});
    p.Sphere(ball, 0.25f);
    p.Body(ball, false);
    p.scene.Activate();
    p.Simulate(3);
    EXPECT_NEAR(ball.transform().Position().y, 4.75f, 0.03f);
}

// A trigger through the plane, resting or moving, hears nothing of it, nor the plane of it.
TEST(PhysicsPlane, TriggersNeverReportIt) {
    PhysicsScene p;
    SceneObject& ground = p.Object("Ground", {0, 0, 0});
    Plane(ground);
    p.Record(ground);
    SceneObject& resting = p.Object("Resting", {0, 0, 0});
    p.Box(resting, {2, 2, 2}, true);
    p.Record(resting);
    SceneObject& sweep = p.Object("Sweep", {5, 0, 0});
    p.Box(sweep, {1, 3, 1}, true);
    p.Body(sweep, true);
    p.Record(sweep);
    p.scene.Activate();
    for (int i = 0; i < 20; ++i) {
        sweep.transform().SetLocalPosition(sweep.transform().LocalPosition() - Vec3{0, 0.1f, 0});
        p.Step();
    }
    // The two triggers still meet each other once the sweep reaches the resting one.
    sweep.transform().SetLocalPosition({0, 0, 0});
    p.Step();
    EXPECT_EQ(p.TakeLog(), (std::vector<std::string>{"Resting+Sweep", "Sweep+Resting"}));
}

}  // namespace
