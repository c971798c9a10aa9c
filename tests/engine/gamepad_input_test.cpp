// A gamepad through the input layer: its stick past the dead zone, its buttons pressed this
// frame, a pad that comes and goes between frames, and the floating stick following it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/ui/Joystick.h"

using namespace tiltyard;

namespace {
// Builds a connected pad for one frame. A button left out of the call is set to released, and the
// enum value is cast because the button array is indexed by number.
GamepadState Pad(float x, float y, bool south = false, bool start = false) {
    GamepadState pad;
    pad.connected = true;
    pad.stickX = x;
    pad.stickY = y;
    pad.buttons[static_cast<int>(PadButton::South)] = south;
    pad.buttons[static_cast<int>(PadButton::Start)] = start;
    return pad;
}

// SetGamepad hands over the pad's state and BeginFrame starts the frame that reads it, so one Feed
// stands for one frame. A press shows as the difference between two Feeds.
void Feed(const GamepadState& pad) {
    Input().SetGamepad(pad);
    Input().BeginFrame();
}
}  // namespace

TEST(GamepadStick, RestsInsideTheDeadZoneAndReachesFullDeflectionAtTheRim) {
    struct Case {
        const char* name;
        float x, y;
        float expectX, expectY;
    };
    const float d = kStickDeadZone;
    // Past the dead zone d the length is rescaled to start from zero: (1 + d) / 2 lies midway
    // between d and 1, so it reads 0.5. The corner (1, 1) has length 1.414 and is cut to 1, which
    // leaves about 0.707 on each axis.
    const Case cases[] = {
        {"centred", 0, 0, 0, 0},
        {"resting a little off centre", 0.15f, -0.1f, 0, 0},
        {"just at the dead zone's edge", d, 0, 0, 0},
        {"halfway out reads from zero up", (1 + d) / 2, 0, 0.5f, 0},
        {"pushed fully up", 0, 1, 0, 1},
        {"a square corner is held to length one", 1, 1, std::sqrt(0.5f), std::sqrt(0.5f)},
        {"a broken reading is no deflection", NAN, 0.5f, 0, 0},
    };
    for (const Case& c : cases) {
        const Vec2 v = StickPastDeadZone(c.x, c.y);
        // A NaN result would fail here too, since no comparison with NaN holds.
        EXPECT_NEAR(v.x, c.expectX, 1e-5f) << c.name;
        EXPECT_NEAR(v.y, c.expectY, 1e-5f) << c.name;
    }
}

TEST(GamepadButtons, APressCountsInTheFirstFrameItIsSeenAndAnUnpluggedPadHoldsNothing) {
    Input().Reset();
    Feed(Pad(0, 0, true));
    EXPECT_TRUE(Input().PadPressed(PadButton::South)) << "a pad plugged in with A held: a new press";
    Feed(Pad(0, 0, true));
    EXPECT_FALSE(Input().PadPressed(PadButton::South));
    EXPECT_TRUE(Input().PadHeld(PadButton::South));
    // A default GamepadState counts as unplugged, and the South button held in the frame before
    // must go with it.
    Feed(GamepadState{});
    EXPECT_FALSE(Input().PadConnected());
    EXPECT_FALSE(Input().PadHeld(PadButton::South));
    Feed(Pad(0.9f, 0));
    EXPECT_TRUE(Input().PadConnected()) << "plugged in again between two frames";
    // The rescaled value is (0.9 - d) / (1 - d), a little under 0.9, hence the looser bound.
    EXPECT_GT(Input().PadStick().x, 0.8f);
    Feed(Pad(0.9f, 0, false, true));
    EXPECT_TRUE(Input().PadPressed(PadButton::Start));
    EXPECT_FALSE(Input().PadPressed(PadButton::South));
    Input().Reset();
}

TEST(GamepadStick, TheFloatingStickFollowsThePadWhileTheFingerIsDown) {
    Runtime runtime;
    runtime.RegisterScene(0, "Stick", [](Scene& s) { s.CreateObject("Joystick").AddComponent<Joystick>(); });
    runtime.LoadSceneNow(0);
    Joystick* stick = runtime.ActiveScene()->FindObjectOfType<Joystick>();
    ASSERT_NE(stick, nullptr);

    // The finger goes down and stays where it landed, so it adds no deflection of its own and the
    // values below come from the pad.
    Input().QueuePointer(0, 540, 420);
    Input().SetGamepad(Pad(0, 1));
    runtime.Frame(1.0f / 60);
    EXPECT_NEAR(stick->Vertical(), 1, 1e-5f);
    EXPECT_NEAR(stick->Horizontal(), 0, 1e-5f);

    // The keys win over the pad while both deflect.
    Input().QueueKey(Key::A, true);
    // The pad is still pushed up, yet Vertical drops to 0: the keys replace the pad's deflection
    // and are not added to it.
    runtime.Frame(1.0f / 60);
    EXPECT_NEAR(stick->Horizontal(), -1, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), 0, 1e-5f);
    Input().QueueKey(Key::A, false);

    // The length here is about 0.07, inside the dead zone, so exact zeros can be expected.
    Input().SetGamepad(Pad(0.05f, 0.05f));
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(stick->Horizontal(), 0);
    EXPECT_EQ(stick->Vertical(), 0) << "a resting stick leaves the finger's own deflection";
}
