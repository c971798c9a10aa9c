// A gamepad plugged in during an arena match: its states go through the input layer as the
// window hands them over, the left stick rides the player's mount and A strikes.
#include <gtest/gtest.h>

#include "app/HeadlessRunner.h"
#include "app/KeyboardFinger.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;

namespace {
Vec3 MountOf(const EnemyMain& rider) { return rider.chicken ? rider.chicken->transform().Position() : Vec3{}; }

EnemyMain& Player() { return *EnemysList::Instance()->enemyMainList.at(0).Get(); }

struct PadMatch {
    test::TempDataDir dir;
    HeadlessSession session;
    KeyboardFinger finger;

    PadMatch() {
        Options o;
        o.headless = true;
        o.scene = "2";
        o.seed = 1;
        o.seconds = 10;
        o.dataDir = dir.path.string();
        std::string error;
        EXPECT_TRUE(session.Start(o, error)) << error;
        finger.PlaceForScreen(o.screenWidth, o.screenHeight);
    }
    // One frame with the pad in this state, handed over as the window loop does.
    void Frame(const GamepadState& pad) {
        finger.OnPad(pad);
        Input().SetGamepad(pad);
        session.Frame();
        finger.AfterFrame();
    }
    void RunUntil(double time, const GamepadState& pad) {
        while (Time().time + kHeadlessFrameDelta < time - 1e-6) Frame(pad);
    }
};

GamepadState Pad(float x, float y, bool a = false) {
    GamepadState pad;
    pad.connected = true;
    pad.stickX = x;
    pad.stickY = y;
    pad.buttons[static_cast<int>(PadButton::South)] = a;
    return pad;
}
}  // namespace

TEST(GamepadRun, APadPluggedInMidMatchSteersWithItsStickAndStrikesWithA) {
    PadMatch match;
    match.RunUntil(1.0, GamepadState{});  // no pad for the first second
    const Vec3 start = MountOf(Player());

    // With seed 1 a bot rides toward the centre; the stick heads the player for it.
    match.RunUntil(2.0, Pad(0.91f, 0.41f));
    const Vec3 rode = MountOf(Player());
    const Vec3 way = rode - start;
    EXPECT_GT(way.x, 2.0f) << "the stick's right is the world's +x";
    EXPECT_GT(way.z, 0.5f) << "the stick's up is the world's +z";
    EXPECT_NEAR(way.z / way.x, 0.41f / 0.91f, 0.1f) << "the mount rides the stick's direction";
    ASSERT_TRUE(Player().canAttack) << "the ride brings a bot within range";

    // Stick centred: the finger stays down and the rider stands, aiming.
    match.Frame(Pad(0, 0));
    EXPECT_LT(Distance(MountOf(Player()), rode), Player().speed / 30);

    // A lifts the finger: the dash.
    const Vec3 released = MountOf(Player());
    match.Frame(Pad(0, 0, true));
    bool lanceLive = false;
    for (int f = 0; f < 60; ++f) {
        match.Frame(Pad(0, 0, f < 10));
        lanceLive = lanceLive || (Player().sword && Player().sword->enabled());
    }
    EXPECT_TRUE(lanceLive) << "A opens the lance window";
    EXPECT_GT(Distance(MountOf(Player()), released), 2.0f) << "the mount dashed";
}
