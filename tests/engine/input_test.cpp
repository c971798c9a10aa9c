// Input from the platform: steering and the cameras normalise and divide pointer positions,
// so nothing non-finite gets in, whatever a window, a page or a script hands over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Input.h"

using namespace tiltyard;

TEST(Input, NonFinitePointerPositionsNeverArrive) {
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [x, y] : {std::pair{inf, 5.0f}, {5.0f, -inf}, {nan, 5.0f}, {5.0f, nan}}) {
        Input().Reset();
        // A good press first, so there is a known position and a held pointer for the bad events
        // to spoil.
        Input().QueuePointer(0, 100, 200);
        Input().BeginFrame();
        Input().QueuePointer(1, x, y);
        Input().QueuePointer(2, x, y);
        Input().BeginFrame();
        EXPECT_TRUE(std::isfinite(Input().PointerPosition().x) && std::isfinite(Input().PointerPosition().y));
        EXPECT_FLOAT_EQ(Input().PointerPosition().x, 100);
        EXPECT_TRUE(Input().PointerHeld()) << "the bad release is dropped, not half taken";
    }
    // Input() is one shared object, so its state is cleared for the tests that follow.
    Input().Reset();
}

TEST(Input, ANonFiniteStickLetsGoOfTheStick) {
    Input().Reset();
    Input().SetJoystickOverride(true, 0.5f, 0.5f);
    // The bad value follows a valid 0.5, so keeping the old stick would fail: the override has to
    // end and the axis read 0.
    Input().SetJoystickOverride(true, std::numeric_limits<float>::infinity(), 0);
    EXPECT_FALSE(Input().JoystickOverridden());
    EXPECT_EQ(Input().JoystickHorizontal(), 0);
    Input().Reset();
}

TEST(Input, PointersAreHeldToTheScreenAndSticksToOneBeforeAnyArithmetic) {
    struct Case {
        float x, y, heldX, heldY;
    };
    // Finite but far apart: the difference of -2e38 and 2e38 is past a float's range.
    for (const Case c : {Case{-2e38f, 5, 0, 5}, {2e38f, 2e38f, 1080, 1920}, {540, -1, 540, 0}, {1080.5f, 960, 1080, 960}}) {
        Input().Reset();
        // Set after the reset and before the pointer is queued, since these are the bounds: x =
        // 1080.5 becomes 1080 and y = -1 becomes 0.
        Input().SetScreen(1080, 1920);
        Input().QueuePointer(0, c.x, c.y);
        Input().BeginFrame();
        EXPECT_FLOAT_EQ(Input().PointerPosition().x, c.heldX);
        EXPECT_FLOAT_EQ(Input().PointerPosition().y, c.heldY);
    }
    struct Stick {
        float x, y, heldX, heldY;
    };
    // Each axis is held to -1..1 by itself: (0.5, -2) becomes (0.5, -1), where scaling the whole
    // stick down would also change the 0.5.
    for (const Stick s : {Stick{3e38f, -3e38f, 1, -1}, {0.5f, -2, 0.5f, -1}, {-1, 1, -1, 1}}) {
        Input().Reset();
        GamepadState pad;
        pad.connected = true;
        pad.stickX = s.x;
        pad.stickY = s.y;
        Input().SetGamepad(pad);
        // Read with no BeginFrame in between: the pending state is already within range before a
        // frame takes it up.
        EXPECT_FLOAT_EQ(Input().PendingGamepad().stickX, s.heldX);
        EXPECT_FLOAT_EQ(Input().PendingGamepad().stickY, s.heldY);
        Input().SetJoystickOverride(true, s.x, s.y);
        EXPECT_FLOAT_EQ(Input().JoystickHorizontal(), s.heldX);
        EXPECT_FLOAT_EQ(Input().JoystickVertical(), s.heldY);
    }
    Input().Reset();
}
