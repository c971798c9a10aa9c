/*
 * Steps a camera that holds a measured offset from a followed object and reads its position and
 * offset back. The fixture builds and loads the scene and runs one frame, so every test starts
 * with the offset already measured as (0, 10, -10). Tests then move the object, ask for a climb or
 * reset the offset, and step more frames to see the camera catch up.
 */
#include <gtest/gtest.h>

#include "cameras/CameraFollow.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

using namespace tiltyard;

namespace {
constexpr float kDt = 1.0f / 60;

// A camera 10 up and 10 behind a followed object at the origin.
struct CameraTest : ::testing::Test {
    Runtime runtime;
    CameraFollow* camera = nullptr;
    SceneObject* followed = nullptr;
    SceneObject* cameraObject = nullptr;
    CameraTest() {
        runtime.RegisterScene(0, "Camera", [this](Scene& s) {
            followed = &s.CreateObject("Mount");
            cameraObject = &s.CreateObject("Camera");
            cameraObject->transform().SetLocalPosition({0, 10, -10});
            camera = &cameraObject->AddComponent<CameraFollow>();
            camera->player = followed;
        });
        runtime.LoadSceneNow(0);
        runtime.Frame(kDt);
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
    Vec3 Position() const { return cameraObject->transform().Position(); }
};
}  // namespace

TEST_F(CameraTest, MeasuresItsOffsetOnce) {
    EXPECT_EQ(CameraFollow::Instance(), camera);
    EXPECT_EQ(camera->offset, Vec3(0, 10, -10));
    EXPECT_EQ(camera->CashOffset(), Vec3(0, 10, -10));
}

TEST_F(CameraTest, GlidesASixthOfTheGapPerFrameAndLandsOnLongFrames) {
    followed->transform().SetPosition({6, 0, 0});
    Frames(1);
    // The gap is 6 and a 1/60 s frame closes a sixth of it, so x goes from 0 to 1.
    EXPECT_NEAR(Position().x, 1, 1e-5f);
    // A sixth per 1/60 s is ten per second, so 0.1 s covers the whole remaining gap and the
    // landing can be compared exactly.
    Frames(1, 0.1f);
    EXPECT_EQ(Position(), Vec3(6, 10, -10));
    // Far away: several frames, never one jump.
    followed->transform().SetPosition({100, 0, 0});
    // From 6 the gap is 94, and a sixth of it brings x to about 21.7.
    Frames(1);
    EXPECT_LT(Position().x, 30);
    Frames(200);
    EXPECT_NEAR(Position().x, 100, 1e-3f);
}

TEST_F(CameraTest, ClimbsAddUpAndANegativeOneEndsAtOnce) {
    struct Case {
        int climbs;
        float value;
        float rise;
    };
    for (const Case c : {Case{1, 0.6f, 0.6f}, Case{2, 0.6f, 1.2f}, Case{1, -1, 0}}) {
        // All cases share one camera, so the height gained by the previous case has to go first.
        camera->ResetOffset();
        for (int i = 0; i < c.climbs; ++i) camera->CameraMoveToUp(c.value);
        Frames(60);
        const float rise = camera->offset.y - 10;
        EXPECT_GE(rise, c.rise - 1e-5f) << c.climbs << " x " << c.value;
        // Each climb may overshoot by less than 3 * kDt = 0.05, so two climbs of 0.6 must end
        // between 1.2 and 1.3.
        EXPECT_LT(rise, c.rise + c.climbs * 3 * kDt) << c.climbs << " x " << c.value;
        EXPECT_EQ(camera->offset.x, 0);
        EXPECT_EQ(camera->offset.z, -10);
    }
}

TEST_F(CameraTest, AResetDuringAClimbKeepsTheRestOfTheClimb) {
    camera->CameraMoveToUp(0.6f);
    Frames(60);
    const float full = camera->offset.y - 10;
    camera->ResetOffset();
    camera->CameraMoveToUp(0.6f);  // the first step rises at once
    Frames(4);
    const float done = camera->offset.y - 10;
    camera->ResetOffset();
    EXPECT_EQ(camera->offset, camera->CashOffset());
    Frames(60);
    // The reset dropped the height gained so far but left the climb running, so it adds just the
    // part that was still to come.
    EXPECT_NEAR(camera->offset.y - 10, full - done, 1e-4f);
    // Without this, a climb that had not begun before the reset would pass the check above.
    EXPECT_GT(done, 0);
}

TEST_F(CameraTest, WithoutAFollowedObjectItStands) {
    camera->player = nullptr;
    const Vec3 at = Position();
    Frames(5);
    EXPECT_EQ(Position(), at);
    camera->player = followed;
    followed->transform().SetPosition({6, 0, 0});
    // Once the object is back the old offset still applies, so the glide is the same 0 to 1 step.
    Frames(1);
    EXPECT_NEAR(Position().x, 1, 1e-5f);
}
