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
        Input().QueuePointer(0, 100, 200);
        Input().BeginFrame();
        Input().QueuePointer(1, x, y);
        Input().QueuePointer(2, x, y);
        Input().BeginFrame();
        EXPECT_TRUE(std::isfinite(Input().PointerPosition().x) && std::isfinite(Input().PointerPosition().y));
        EXPECT_FLOAT_EQ(Input().PointerPosition().x, 100);
        EXPECT_TRUE(Input().PointerHeld()) << "the bad release is dropped, not half taken";
    }
    Input().Reset();
}

TEST(Input, ANonFiniteStickLetsGoOfTheStick) {
    Input().Reset();
    Input().SetJoystickOverride(true, 0.5f, 0.5f);
    Input().SetJoystickOverride(true, std::numeric_limits<float>::infinity(), 0);
    EXPECT_FALSE(Input().JoystickOverridden());
    EXPECT_EQ(Input().JoystickHorizontal(), 0);
    Input().Reset();
}
