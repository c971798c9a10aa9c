/*
 * Drives four camera rigs through real frames and compares where the camera ends up and which way
 * it faces. A shared template builds a target, two viewpoints and a camera carrying the rig under
 * test, then loads the scene without running a frame, so a test can still set fields before the
 * first update. The two orbit classes go through one typed suite and must meet the same
 * expectations. Input is queued ahead of the frame that should react to it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/CameraController.h"
#include "cameras/CameraRayCastFollow.h"
#include "cameras/CameraTransform.h"
#include "cameras/SmoothFollowing.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

using namespace tiltyard;

namespace {
constexpr float kDt = 1.0f / 60;

// The remainder lies between -180 and 180, so a yaw reported as 280 and one reported as -80
// compare alike.
float Wrapped(float degrees) { return std::remainder(degrees, 360.0f); }

// A target, a camera with one rig of type T, and two fixed viewpoints.
template <class T>
struct Rig {
    Runtime runtime;
    T* rig = nullptr;
    SceneObject *camera = nullptr, *target = nullptr, *playerSide = nullptr, *enemySide = nullptr;

    // The builder runs inside LoadSceneNow, so the object and rig pointers are filled in by the
    // time the constructor returns.
    explicit Rig(Vec3 cameraAt = {0, 5, -10}) {
        runtime.RegisterScene(0, "T", [this, cameraAt](Scene& s) {
            target = &s.CreateObject("Target");
            target->tag = "Player";
            playerSide = &s.CreateObject("PlayerSide");
            playerSide->transform().SetLocalPosition({0, 6, -12});
            enemySide = &s.CreateObject("EnemySide");
            enemySide->transform().SetLocalPosition({0, 6, 12});
            // Half a turn makes this viewpoint look back across the origin from z = 12, opposite
            // the player's side at z = -12.
            enemySide->transform().SetLocalRotation(Quat::Euler(20, 180, 0));
            camera = &s.CreateObject("Camera");
            camera->transform().SetLocalPosition(cameraAt);
            rig = &camera->AddComponent<T>();
        });
        runtime.LoadSceneNow(0);
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
    Vec3 At() const { return camera->transform().Position(); }
};

// Counts whole-line matches in the shared log, so a test that wants exact counts clears the log
// first.
int Logged(const char* line) { return static_cast<int>(std::count(Log().Lines().begin(), Log().Lines().end(), line)); }
}  // namespace

// --- the orbit-behind rig, under both of its names ---

template <class T>
struct OrbitRig : ::testing::Test {};
using OrbitClasses = ::testing::Types<SmoothFollowing, CameraRayCastFollow>;
TYPED_TEST_SUITE(OrbitRig, OrbitClasses);

TYPED_TEST(OrbitRig, HangsBehindTheHeadingAndSwingsTheShorterWay) {
    Rig<TypeParam> r;
    EXPECT_EQ(TypeParam::Instance(), r.rig);
    r.rig->ChangeTarget(r.target);
    // 30 * 1/60 = 0.5 of the remaining angle in one frame.
    r.rig->rotationDamping = 30;  // half the swing per frame
    r.rig->heightDamping = 30;
    r.target->transform().SetRotation(Quat::Euler(0, 200, 0));
    r.Frames(1);
    // From 0 toward 200 the short way is through -80, never through +100.
    const float yaw = r.camera->transform().Rotation().YawDegrees();
    // The short way from 0 to 200 is -160 degrees, and half of that is -80.
    EXPECT_NEAR(Wrapped(yaw), -80, 0.1f);
    const Vec3 at = r.At();
    // The camera is placed at full distance along its new yaw, so even a half-finished swing does
    // not cut the corner.
    EXPECT_NEAR(std::hypot(at.x, at.z), 10, 1e-3f) << "the horizontal distance is exact";
    EXPECT_NEAR(at.y, 5, 1e-3f) << "height glides from 5 toward 5";
}

TYPED_TEST(OrbitRig, ADampingOfAFrameOrMoreSnapsBehindTheTarget) {
    Rig<TypeParam> r({7, 1, 7});
    r.rig->ChangeTarget(r.target);
    // 60 * 1/60 = 1, a full step, so one frame leaves nothing to glide.
    r.rig->rotationDamping = 60;
    r.rig->heightDamping = 60;
    r.target->transform().SetPositionAndRotation({2, 1, 3}, Quat::Euler(0, 90, 0));
    r.Frames(1);
    // A yaw of 90 faces +x, so ten behind x = 2 is -8, and five above y = 1 is 6. From there the
    // target lies along (10, -5, 0).
    EXPECT_TRUE(PositionsEqual(r.At(), {2 - 10, 6, 3})) << r.At().x << " " << r.At().y << " " << r.At().z;
    EXPECT_LT(RotationAngle(r.camera->transform().Rotation(), FacingRotation(Vec3{10, -5, 0})), 0.05f);
}

TYPED_TEST(OrbitRig, WithoutATargetItStandsStill) {
    // The scene does hold a target, but ChangeTarget is not called, and the rig must not adopt one
    // on its own.
    Rig<TypeParam> r({3, 4, 5});
    r.Frames(10);
    EXPECT_TRUE(PositionsEqual(r.At(), {3, 4, 5}));
}

// --- CameraTransform ---

// The two-sided rig starting on the player's side, wired to the target and both sides.
struct SidesRig : Rig<CameraTransform> {
    // The camera starts exactly on the player's viewpoint. The references are wired before the
    // first frame, so the rig never updates without them.
    SidesRig() : Rig<CameraTransform>({0, 6, -12}) {
        rig->player = target;
        rig->targetPlayerSide = playerSide;
        rig->targetEnemySide = enemySide;
        Frames(1);
    }
    // Runs frames until a flight has landed (ten seconds at most).
    void Land() {
        // The bound makes a flight that never lands fail its test instead of hanging the run.
        for (int i = 0; i < 600 && !rig->Following(); ++i) Frames(1);
    }
};

TEST(CameraTransform, ASecondSwitchInFlightOnlyFlipsTheSideMemory) {
    SidesRig r;
    // The log outlives a single test, and the counts below must start from zero.
    Log().Clear();

    r.rig->Swith();  // toward the enemy side
    EXPECT_FALSE(r.rig->Following());
    r.Frames(3);
    r.rig->Swith();  // flips the memory back; its own flight ends at once
    r.Land();
    ASSERT_TRUE(r.rig->Following());
    // The second call changed the remembered side but not the destination of the flight already
    // under way.
    EXPECT_TRUE(PositionsEqual(r.At(), {0, 6, 12})) << "the first flight still arrives";
    EXPECT_LT(RotationAngle(r.camera->transform().Rotation(), r.enemySide->transform().Rotation()), 0.01f);
    EXPECT_EQ(Logged("Switch Camera Side Ends"), 1);

    r.rig->Swith();  // the memory says player side, so this goes to the enemy side again
    EXPECT_TRUE(r.rig->Following()) << "already there: snapped at once";
    // The third switch finds the camera at its goal, so it finishes inside the call and logs a
    // second ending without a frame being run.
    EXPECT_EQ(Logged("Switch Camera Side Ends"), 2);
    EXPECT_TRUE(PositionsEqual(r.At(), {0, 6, 12}));
}

TEST(CameraTransform, FollowsAtTheOffsetMeasuredOnArrival) {
    SidesRig r;
    r.rig->Swith();
    r.Land();
    // Later checks use this measured value rather than the ideal (0, 6, 12), because the small
    // difference stays in the follow position.
    const Vec3 offset = r.rig->Offset();
    EXPECT_LT(Distance(offset, Vec3{0, 6, 12}), 0.15f) << "measured just before the snap";
    r.target->transform().SetPosition({5, 0, 0});
    // Five seconds, long enough for the glide to the moved target to settle within a thousandth.
    r.Frames(300);
    EXPECT_LT(Distance(r.At(), Vec3{5, 0, 0} + offset), 1e-3f);
    EXPECT_LT(RotationAngle(r.camera->transform().Rotation(), r.enemySide->transform().Rotation()), 0.01f)
        << "following never turns the camera";
}

// --- CameraController ---

TEST(CameraController, QWinsOverEAndFTogglesFollowing) {
    Rig<CameraController> r;
    r.rig->rotateSpeed = 2;
    r.rig->offsetDistance = 10;
    r.rig->offsetHeight = 4;
    r.rig->smoothing = 5;
    r.Frames(1);
    // The offset comes from the two settings: offsetHeight up and offsetDistance back along -z.
    EXPECT_TRUE(PositionsEqual(r.rig->Offset(), {0, 4, -10}));

    struct Case {
        std::vector<Key> held;
        float turn;  // degrees about world up after one frame
    };
    // A rotateSpeed of 2 turns the offset 2 degrees per frame. Q turns it the negative way and
    // takes precedence when E is held too.
    for (const Case& c : {Case{{Key::Q, Key::E}, -2}, Case{{Key::E}, 2}, Case{{}, 0}}) {
        const Vec3 before = r.rig->Offset();
        for (Key k : c.held) Input().QueueKey(k, true);
        r.Frames(1);
        // Releasing after the frame keeps the key down for exactly one update. The extra frame at
        // the end of the loop consumes the release, so the next case starts with no key held.
        for (Key k : c.held) Input().QueueKey(k, false);
        EXPECT_TRUE(PositionsEqual(r.rig->Offset(), Quat::AxisAngle(Vec3::Up(), c.turn) * before));
        r.Frames(1);
    }

    // Press and release are queued together, and the toggle must still notice the press within a
    // single frame.
    Input().QueueKey(Key::F, true);
    Input().QueueKey(Key::F, false);
    r.Frames(1);
    EXPECT_FALSE(r.rig->Following());
    const Vec3 parked = r.At();
    r.target->transform().SetPosition({3, 0, 3});
    r.Frames(5);
    EXPECT_TRUE(PositionsEqual(r.At(), parked)) << "parked";
    // Parking stops the movement but not the turning, so the view keeps tracking the target from
    // the fixed spot.
    EXPECT_LT(RotationAngle(r.camera->transform().Rotation(), FacingRotation(Vec3{3, 0, 3} - parked)), 0.01f)
        << "still looking at the target";
    Input().QueueKey(Key::F, true);
    Input().QueueKey(Key::F, false);
    r.Frames(1);
    EXPECT_TRUE(r.rig->Following());
    // Four seconds for the glide to close the distance that built up while parked.
    r.Frames(240);
    EXPECT_LT(Distance(r.At(), Vec3{3, 0, 3} + r.rig->Offset()), 1e-3f);
}
