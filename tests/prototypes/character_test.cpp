/*
 * Drives a character over a flat floor with queued key presses and checks where it stands, which
 * way it turns and how it jumps. Each test builds its own small scene, which is loaded and left to
 * settle before the test takes its first reading. Keys go into a queue reached through Input(), so
 * a test queues the key first and then steps frames of a sixtieth of a second to see its effect.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "prototypes/characterMove.h"

using namespace tiltyard;

namespace {
// A character standing on a wide floor whose top is at y 0.
struct Walker {
    Runtime runtime;
    characterMove* mover = nullptr;
    CharacterController* controller = nullptr;
    SceneObject* body = nullptr;

    explicit Walker(float jumpSpeed = 8) {
        runtime.RegisterScene(0, "T", [this, jumpSpeed](Scene& s) {
            SceneObject& floor = s.CreateObject("Floor");
            floor.transform().SetLocalPosition({0, -0.5f, 0});
            Collider& c = floor.AddComponent<Collider>();
            c.shape = ColliderShape::Box;
            c.size = {100, 1, 100};
            body = &s.CreateObject("Character");
            body->transform().SetLocalPosition({0, 0.05f, 0});
            controller = &body->AddComponent<CharacterController>();
            mover = &body->AddComponent<characterMove>();
            mover->jumpSpeed = jumpSpeed;
        });
        // Loading builds the scene through the callback above, which fills the pointers. They are
        // null before this, so no frame may be stepped and no member read earlier.
        runtime.LoadSceneNow(0);
        // The body starts 0.05 above the floor. Ten frames let it drop and become grounded, so
        // that the positions the tests record are resting ones.
        for (int i = 0; i < 10; ++i) Frame();
    }
    void Frame() { runtime.Frame(1.0f / 60); }
    float Y() const { return body->transform().Position().y; }
};
}  // namespace

TEST(characterMove, WithNoInputItStaysPutFacingTheSameWay) {
    Walker w;
    ASSERT_TRUE(w.controller->isGrounded()) << "the constant pull keeps it on the floor";
    const Vec3 at = w.body->transform().Position();
    const Quat facing = w.body->transform().Rotation();
    for (int i = 0; i < 30; ++i) w.Frame();
    EXPECT_NEAR(Distance(w.body->transform().Position(), at), 0, 0.02f);
    EXPECT_EQ(RotationAngle(w.body->transform().Rotation(), facing), 0);
    EXPECT_TRUE(w.controller->isGrounded());
}

TEST(characterMove, TheAxesAreReversed) {
    struct Case {
        Key key;
        Vec3 direction;
    };
    for (const Case& c : {Case{Key::D, {-1, 0, 0}}, Case{Key::W, {0, 0, -1}}, Case{Key::Left, {1, 0, 0}}}) {
        Walker w;
        const Vec3 from = w.body->transform().Position();
        Input().QueueKey(c.key, true);
        for (int i = 0; i < 30; ++i) w.Frame();
        Input().QueueKey(c.key, false);
        w.Frame();
        const Vec3 moved = w.body->transform().Position() - from;
        // The dot product counts only movement along the expected direction, and a walk the wrong
        // way comes out negative. One frame is worth 10 / 60 = 0.17, so the tolerance allows one
        // frame too many or too few, but not two.
        EXPECT_NEAR(Dot(moved, c.direction), 10 * 30 / 60.0f, 0.3f) << "runSpeed 10 for half a second";
        EXPECT_LT(RotationAngle(w.body->transform().Rotation(), FacingRotation(c.direction)), 5) << "turned to face it";
    }
}

TEST(characterMove, TheDefaultJumpNeverLiftsOff) {
    Walker w;
    const float ground = w.Y();
    Input().QueueKey(Key::Space, true);
    w.Frame();
    Input().QueueKey(Key::Space, false);
    EXPECT_LE(w.Y(), ground + 1e-4f);
    EXPECT_TRUE(w.controller->isGrounded());
    // The jump speed of 8 is less than the downward pull of 20, so the sum points into the floor
    // and no upward speed may be left over.
    EXPECT_EQ(w.mover->VerticalVel(), 0);
}

TEST(characterMove, AStrongJumpRisesSlowsAndLands) {
    Walker w(30);
    const float ground = w.Y();
    Input().QueueKey(Key::Space, true);
    w.Frame();
    Input().QueueKey(Key::Space, false);
    EXPECT_NEAR(w.Y() - ground, 10.0f / 60, 0.01f) << "30 up against 20 down";
    float peak = w.Y(), last = w.Y();
    float firstRise = 0;
    int airborne = 0;
    // The limit of 240 frames, four seconds, keeps a character that never lands from hanging the
    // test. If it never took off, the loop is skipped and airborne stays 0, which fails the last
    // check.
    for (int i = 0; i < 240 && !w.controller->isGrounded(); ++i) {
        w.Frame();
        if (i == 0) firstRise = w.Y() - last;
        last = w.Y();
        peak = std::max(peak, last);
        ++airborne;
    }
    EXPECT_LT(firstRise, 10.0f / 60) << "the physics gravity slows the climb";
    EXPECT_GT(peak, ground + 0.5f);
    EXPECT_TRUE(w.controller->isGrounded());
    EXPECT_NEAR(w.Y(), ground, 0.05f);
    EXPECT_GT(airborne, 30);
}
