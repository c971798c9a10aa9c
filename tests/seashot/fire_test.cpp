/*
 * Drives the launch sequence through SeaFixture, one frame or tap at a time, and checks the state
 * it leaves. The first tap launches the figure with the strength read from a moving gauge, the
 * second opens the parachute and the third lets it go. A fresh fixture starts the sequence again,
 * while the log, input and time are reached through global functions that are shared between
 * tests.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "sea_fixture.h"

using namespace tiltyard;
using test::SeaFixture;

// The impulse is 5000 * k upwards and forwards, where k is the gauge but at least 0.2. The logged
// line uses the gauge before that floor: a first-frame tap logs 5000 / 60 = 83.3 but launches at
// 1000. In the last case, four steps of 0.3 reach 1.2 and are not cut to 1.
TEST(Fire, TheLaunchStrengthComesFromTheGaugeNeverBelowAFifth) {
    // The gauge takes its first step before the first frame and one more after each frame.
    struct Case {
        float frameDelta;
        int framesBeforeTap;
        float k;
        float gauge;  // the value the diagnostic line uses
        const char* logged;
    };
    const Case cases[] = {
        {1.0f / 60, 0, 0.2f, 1.0f / 60, "(0.0, 83.3, 83.3)"},  // a tap in the very first frame
        {0.1f, 1, 0.2f, 0.2f, "(0.0, 1000.0, 1000.0)"},        // exactly 0.2
        {0.25f, 1, 0.5f, 0.5f, "(0.0, 2500.0, 2500.0)"},       // half the gauge
        {0.3f, 3, 1.2f, 1.2f, "(0.0, 6000.0, 6000.0)"},        // one step past the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // The log outlives the fixture, so lines from the previous case must go first.
        Log().Clear();
        SeaFixture sea;
        for (int i = 0; i < c.framesBeforeTap; ++i) sea.Frame(c.frameDelta);
        sea.Tap(c.frameDelta);
        EXPECT_NEAR(sea.fire->Progres(), c.gauge, 1e-5f);
        const Vec3 v = sea.Body().Velocity();  // mass 1: the impulse itself
        EXPECT_NEAR(v.x, 0, 1e-3f);
        EXPECT_NEAR(v.y, 5000 * c.k, 0.05f);
        EXPECT_NEAR(v.z, 5000 * c.k, 0.05f);
        EXPECT_FALSE(sea.Body().isKinematic());
        EXPECT_TRUE(sea.Body().useGravity());
        // Calling back() on an empty list is undefined, so this one has to stop the test.
        ASSERT_FALSE(Log().Lines().empty());
        EXPECT_EQ(Log().Lines().back(), c.logged);
    }
}

TEST(Fire, TheGaugeStopsWhereTheLaunchReadIt) {
    SeaFixture sea;
    for (int i = 0; i < 20; ++i) sea.Frame();
    sea.Tap();
    const float atLaunch = sea.fire->Progres();
    for (int i = 0; i < 90; ++i) sea.Frame();
    EXPECT_FLOAT_EQ(sea.fire->Progres(), atLaunch);
    EXPECT_FALSE(sea.fire->GaugeRunning());
}

// The times add up: 0.5 s is halfway up, 1.5 s halfway down and 1.95 s close to the bottom at
// 0.05.
TEST(Fire, TheGaugeSweepsUpAndDownEverySecond) {
    SeaFixture sea;
    sea.RunFor(0.5);
    EXPECT_NEAR(sea.fire->Progres(), 0.5f, 0.02f);
    sea.RunFor(1.0);
    EXPECT_NEAR(sea.fire->Progres(), 0.5f, 0.04f) << "on its way down";
    sea.RunFor(0.45);
    EXPECT_LT(sea.fire->Progres(), 0.1f);
    EXPECT_TRUE(sea.fire->GaugeRunning());
}

TEST(Fire, OneTapDoesOneThingPerFrame) {
    struct Step {
        // Several presses in one frame still move the sequence on by one stage.
        int presses;  // presses queued for that frame
        bool shot, paras, chuteShown, chuteAttached, kinematic;
    };
    // launch, parachute, let go, then taps that change nothing.
    const Step steps[] = {{3, true, false, false, true, false},
                          {2, true, true, true, true, false},
                          {1, false, true, true, false, false},
                          {1, false, true, true, false, false}};
    SeaFixture sea;
    sea.Frame();
    int n = 0;
    // The rows run on one fixture, so each expects the state left by the row before.
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        for (int i = 0; i < s.presses; ++i) {
            Input().QueuePointer(0, 500, 900);
            Input().QueuePointer(2, 500, 900);
        }
        sea.Frame();
        EXPECT_EQ(sea.fire->Shot(), s.shot);
        EXPECT_EQ(sea.fire->Paras(), s.paras);
        EXPECT_EQ(sea.chute->activeSelf(), s.chuteShown);
        EXPECT_EQ(sea.chute->transform().Parent() == sea.figure, s.chuteAttached);
        EXPECT_EQ(sea.Body().isKinematic(), s.kinematic);
    }
    EXPECT_TRUE(sea.Body().freezeRotation()) << "the parachute holds the figure upright";
}

// Tilt is removed and the quaternion's y is carried over against a w of 10 before normalising,
// which is where atan(y / 10) comes from. With y = 0.2 the yaw is about 2.3 degrees.
TEST(Fire, TheParachuteSetsTheFigureUprightAboutTheVertical) {
    SeaFixture sea;
    sea.Frame();
    sea.Tap();
    // Tumbling in flight: a tilt and a turn.
    sea.figure->transform().SetRotation(Quat::Euler(40, 30, 10));
    // Taken before the second tap, which overwrites the rotation.
    const float y = sea.figure->transform().Rotation().y;
    sea.Tap();
    const Quat upright = sea.figure->transform().Rotation();
    EXPECT_NEAR(upright.x, 0, 1e-6f);
    EXPECT_NEAR(upright.z, 0, 1e-6f);
    EXPECT_NEAR(upright.YawDegrees(), 2 * std::atan(y / 10) * 180 / 3.14159265f, 0.01f);
}

// Ships start at x = 0 and move in physics steps, so 1.6 in a second is 0.032 per step; the third
// ship goes the other way. With stop set, none of them moves.
TEST(Fire, ShipsCrossAtTheirOwnSpeedsUntilStopped) {
    SeaFixture sea(1.6f);
    sea.RunFor(1.0);  // 50 physics steps
    EXPECT_NEAR(sea.ship->transform().Position().x, 1.6f, 1e-3f);
    EXPECT_NEAR(sea.ship2->transform().Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(sea.ship3->transform().Position().x, -1.28f, 1e-3f);

    SeaFixture still(1.6f);
    still.fire->stop = true;
    still.RunFor(1.0);
    for (SceneObject* s : {still.ship, still.ship2, still.ship3}) EXPECT_EQ(s->transform().Position().x, 0);
}

TEST(Fire, TheChaseCameraIsSwitchedOffAndThePanelsStartHidden) {
    SeaFixture sea;
    sea.Frame();
    // The component is still in the scene, so it is disabled and not removed.
    EXPECT_FALSE(sea.figure->GetScene().FindObjectOfType<SmoothFollow>() == nullptr);
    EXPECT_FALSE(sea.figure->GetScene().FindObjectOfType<SmoothFollow>()->enabled());
    EXPECT_FALSE(sea.winPanel->activeSelf());
    EXPECT_FALSE(sea.losePanel->activeSelf());
    EXPECT_FALSE(sea.chute->activeSelf());
    EXPECT_EQ(Time().targetFrameRate, 60);
}

TEST(Fire, TheOpenParachuteHoldsTheFallUntilItIsLetGo) {
    SeaFixture sea;
    sea.Frame();
    EXPECT_FLOAT_EQ(sea.Body().drag, 0.1f) << "a hidden parachute holds nothing";
    sea.Tap();
    sea.Tap();
    EXPECT_FLOAT_EQ(sea.Body().drag, 3);
    sea.Tap();
    // Drag is updated in the physics step. At 50 steps a second, 0.05 s is long enough to include
    // one.
    sea.RunFor(0.05);  // the next physics step finds it let go
    EXPECT_FLOAT_EQ(sea.Body().drag, 0.1f);
}
