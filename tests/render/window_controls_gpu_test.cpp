// The desktop window's own controls under a real X server: full screen and back, the icon,
// no pad plugged in; the window's icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>

#include "render/Image.h"
#include "render/Window.h"

using namespace tiltyard::render;

namespace {
// Looks at DISPLAY alone, so a session with just Wayland skips the test.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The window system answers a size change through events, which may take several rounds to arrive,
// so one poll would not be enough.
void Settle(Window& window) {
    for (int i = 0; i < 10; ++i) {
        window.PollEvents();
        window.Present();
    }
}
}  // namespace

TEST(WindowControlsOnScreen, FullScreenFillsTheMonitorAndGivesTheWindowItsSizeBack) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    Window window;
    WindowOptions options;
    // Smaller than the monitor must be, so that growing to full screen can be measured.
    options.width = 300;
    options.height = 500;
    options.swapInterval = 0;
    if (auto error = window.Open(options)) GTEST_SKIP() << "no GL window: " << *error;
    int resizes = 0;
    // Adds 1 for each resize event and 0 for any other kind.
    window.SetEventHandler([&](const WindowEvent& e) { resizes += e.kind == WindowEventKind::Resize; });
    ASSERT_FALSE(window.Fullscreen());

    window.SetFullscreen(true);
    Settle(window);
    EXPECT_TRUE(window.Fullscreen());
    EXPECT_GT(window.Width(), 300);
    EXPECT_GT(window.Height(), 500);
    EXPECT_GE(resizes, 1) << "the game hears of the new size";

    window.SetFullscreen(false);
    Settle(window);
    EXPECT_FALSE(window.Fullscreen());
    EXPECT_EQ(window.Width(), 300);
    EXPECT_EQ(window.Height(), 500);
    EXPECT_FALSE(window.Gamepad().connected) << "no pad here";
}

namespace tiltyard::render {
// Declared by hand here, so the signature and namespace must match the definition.
std::span<const unsigned char> PackedWindowIcon();
}

TEST(WindowIcon, IsTheDesktopIconRenderedAt64PixelsWithTheShieldInItsMiddle) {
    const Image icon = DecodePng(PackedWindowIcon());
    if (icon.Empty()) GTEST_SKIP() << "built without rsvg-convert: no window icon";
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
    // The second sample lies 12 pixels left of the exact centre, on the red part of the shield.
    const Image::Pixel corner = icon.At(0, 0), middle = icon.At(20, 32);
    EXPECT_EQ(corner.a, 0) << "the rounded corner is clear";
    EXPECT_EQ(middle.a, 255);
    EXPECT_GT(middle.r, 150) << "the shield is red";
    EXPECT_LT(middle.g, 100);
    EXPECT_TRUE(DecodePng(std::span<const unsigned char>()).Empty()) << "no bytes, no picture";
}
