// Draws under a real window (Xvfb in CI) and checks what lands on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "render/Projection.h"
#include "render/Renderer.h"
#include "support/sample_arena.h"
#include "render/Window.h"

namespace tiltyard::render {
namespace {

// A variable that is set but empty counts as no display; either X or Wayland is enough.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

// Gives each test its own window and renderer. A machine without a display or a GL window skips
// the test, while a renderer that fails to initialise on a working window fails it.
class RendererGpuTest : public testing::Test {
protected:
    // The Mesa override has to be in the environment before Open creates the context; its last
    // argument, 0, keeps a value the caller has already set. Init comes after Open because it
    // needs that context.
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        // A true ES 3.0 context on Mesa, so nothing newer slips into the shaders.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        WindowOptions options;
        options.title = "tests_render";
        options.swapInterval = 0;
        if (auto error = window_.Open(options)) GTEST_SKIP() << "no GL window: " << *error;
        auto error = renderer_.Init();
        ASSERT_FALSE(error) << *error;
    }
    // gtest calls this after a skipped or failed SetUp too, so both calls must cope with a
    // renderer that was never initialised and a window that never opened. Shutdown goes first,
    // while the GL context still exists.
    void TearDown() override {
        renderer_.Shutdown();
        window_.Close();
    }
    // The first pair is in framebuffer pixels and the second in window units; the two differ on
    // scaled displays.
    RenderTarget Target() const {
        return {window_.FramebufferWidth(), window_.FramebufferHeight(), static_cast<float>(window_.Width()),
                static_cast<float>(window_.Height())};
    }

    // Declared before the renderer so that it is destroyed after it.
    Window window_;
    Renderer renderer_;
};

struct Colour {
    int r, g, b;
};
// Each channel may be off by the tolerance, inclusive, and alpha is ignored. White with a
// tolerance of 30 accepts any pixel whose three channels are all at least 225.
bool Near(Image::Pixel p, Colour c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}
// Tests for a dominant channel instead of an exact colour, since lighting changes the shade: (200,
// 90, 90) passes, (200, 110, 90) does not.
bool Reddish(Image::Pixel p) { return p.r > 120 && p.r > p.g * 2 && p.r > p.b * 2; }
// Green is held to a looser ratio than red, as the blue box has more green than red in it: (60,
// 150, 200) passes, (60, 160, 200) does not.
bool Blueish(Image::Pixel p) { return p.b > 120 && p.b > p.r * 2 && p.b > p.g * 1.3; }

// Pixel (top-left origin) of a world point, for the image the window gives back.
std::pair<int, int> PixelOf(const DrawList& list, const Image& image, Vec3 world) {
    // The aspect comes from the image itself, so it must have the same proportions as the target
    // that was rendered.
    const ViewportPoint p = WorldToViewport(list.camera, static_cast<float>(image.width) / static_cast<float>(image.height), world);
    // Viewport y grows upwards and image rows grow downwards, hence the flip: y = 0.75 in an image
    // 1280 high is row 320. Nothing is clamped, so a point out of view gives a pixel outside the
    // image.
    return {static_cast<int>(p.x * image.width), static_cast<int>((1.0f - p.y) * image.height)};
}

// The camera stands 12 back and 6 up, pitched down 20 degrees, so its centre ray crosses z = 0 at
// a height of about 1.6 and the boxes sit near the middle of the screen. The order of the meshes
// matters: the shadow test relies on the floor being first and the red box second.
DrawList SmallScene() {
    DrawList list;
    list.camera.position = {0, 6, -12};
    list.camera.rotation = Quat::AxisAngle(Vec3::Right(), 20);
    MeshInstance floor;
    floor.primitive = Primitive::Plane;
    floor.world = WorldMatrix::Compose({0, 0, 0}, Quat::Identity(), {3, 1, 3});
    floor.colour = {0.4f, 0.7f, 0.3f};
    floor.castShadows = false;
    list.meshes.push_back(floor);
    MeshInstance red;
    red.primitive = Primitive::Box;
    red.world = WorldMatrix::Compose({3, 1, 0}, Quat::Identity(), {2, 2, 2});
    red.colour = {0.9f, 0.1f, 0.1f};
    list.meshes.push_back(red);
    // Copies the red box, so the shape and any other setting stay the same and just place and
    // colour change.
    MeshInstance blue = red;
    blue.world = WorldMatrix::Compose({-3, 1, 0}, Quat::Identity(), {2, 2, 2});
    blue.colour = {0.1f, 0.2f, 0.95f};
    list.meshes.push_back(blue);
    // Runs at height 0.1, clear of the floor plane at 0.
    list.lines.push_back({{-4, 0.1f, -4}, {4, 0.1f, -4}, {1, 1, 0}, 0.3f});
    WorldText label;
    label.position = {0, 5, 0};
    label.text = "Sir Lance";
    label.colour = {1, 1, 1};
    label.size = 1.0f;
    label.shadow = false;
    list.worldTexts.push_back(label);

    OverlayImage image;
    // Its centre is (100 + 150, 1500 + 150) = (250, 1650), the point the overlay check samples.
    image.rect = {100, 1500, 300, 300};
    image.colour = {1, 0, 1};
    image.shape = ImageShape::Circle;
    list.overlay.emplace_back(image);
    // Added ahead of the text that shares its rect, and dark enough that white glyph pixels stand
    // out from it when they are counted.
    OverlayImage panel;
    panel.rect = {100, 100, 880, 200};
    panel.colour = {0.05f, 0.05f, 0.1f};
    panel.shape = ImageShape::RoundedRect;
    list.overlay.emplace_back(panel);
    OverlayText text;
    text.rect = panel.rect;
    text.text = "Tiltyard";
    text.colour = Rgba::White();
    text.fontSize = 120;
    list.overlay.emplace_back(text);
    return list;
}

TEST_F(RendererGpuTest, ContextIsOpenGlEs3) {
    EXPECT_NE(window_.GlVersion().find("OpenGL ES 3"), std::string::npos) << window_.GlVersion();
    EXPECT_GT(window_.FramebufferWidth(), 0);
}

// Everything is read back before Present, because the back buffer's content is undefined after a
// swap. World points are then turned into pixels with PixelOf, and overlay points with the
// transform the renderer used for this frame.
TEST_F(RendererGpuTest, SceneBoxesLineAndOverlayLandWhereExpected) {
    const DrawList list = SmallScene();
    renderer_.Render(list, Target(), 1.0f / 60.0f);
    EXPECT_EQ(renderer_.Stats().glError, 0u);
    const Image image = window_.ReadPixels();
    ASSERT_FALSE(image.Empty());
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "tiltyard_render_test.png";
    // Returns an error on failure, so false means the file was written.
    EXPECT_FALSE(window_.Screenshot(shot.string()));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    window_.Present();

    // The box at +x is on the right half of the screen, the one at -x on the left.
    const auto [rx, ry] = PixelOf(list, image, {3, 1, 0});
    const auto [bx, by] = PixelOf(list, image, {-3, 1, 0});
    EXPECT_GT(rx, image.width / 2);
    EXPECT_LT(bx, image.width / 2);
    EXPECT_TRUE(Reddish(image.At(rx, ry))) << int(image.At(rx, ry).r) << "," << int(image.At(rx, ry).g) << "," << int(image.At(rx, ry).b);
    EXPECT_TRUE(Blueish(image.At(bx, by))) << int(image.At(bx, by).r) << "," << int(image.At(bx, by).g) << "," << int(image.At(bx, by).b);

    // The sky at the top of the screen is light blue.
    const Image::Pixel sky = image.At(image.width / 2, 5);
    EXPECT_GT(sky.b, 180);
    EXPECT_GT(sky.b, sky.r);

    // The yellow line.
    const auto [lx, ly] = PixelOf(list, image, {0, 0.1f, -4});
    // The point is the middle of the line. A tolerance of 90 asks for red and green of at least
    // 165 and blue of at most 90.
    EXPECT_TRUE(Near(image.At(lx, ly), {255, 255, 0}, 90));

    // The world label: white pixels just above its anchor, centred on it.
    const auto [tx, ty] = PixelOf(list, image, {0, 5, 0});
    // Counts near-white pixels in a box 300 wide and 40 high that ends at the anchor row. The
    // conditional picks which counter to increment, so text that is shifted to one side leaves the
    // other count too low.
    int labelLeft = 0, labelRight = 0;
    for (int y = ty - 40; y < ty; ++y)
        for (int x = tx - 150; x < tx + 150; ++x)
            if (Near(image.At(x, y), {255, 255, 255}, 30)) ++(x < tx ? labelLeft : labelRight);
    EXPECT_GT(labelLeft, 30);
    EXPECT_GT(labelRight, 30);

    // Overlay: reference pixels scaled to the window (720x1280 -> 2/3), origin bottom-left.
    const OverlayTransform t = renderer_.LastOverlayTransform();
    // Goes from reference units to window units, flips y, then scales to framebuffer pixels. With
    // a 720x1280 window and a framebuffer of the same size, (250, 1650) becomes (166.7, 1100) and
    // then pixel (166, 180).
    auto toPixel = [&](float rx_, float ry_) {
        const Vec2 w = t.ToWindow(Vec2{rx_, ry_});
        const float sx = static_cast<float>(image.width) / window_.Width();
        const float sy = static_cast<float>(image.height) / window_.Height();
        return std::pair<int, int>{static_cast<int>(w.x * sx), static_cast<int>((window_.Height() - w.y) * sy)};
    };
    const auto [cx, cy] = toPixel(250, 1650);
    EXPECT_TRUE(Near(image.At(cx, cy), {255, 0, 255}, 10));

    // Text: white pixels inside the panel's rect, none of the text's white just outside it.
    int whiteInside = 0, whiteOutside = 0;
    // The reference y grows upwards, so the rect's top is 100 + 200 = 300 and its bottom is 100.
    // At a scale of 2/3 the loops cover columns 66 to 652 and rows 1080 to 1212.
    const auto [left, top] = toPixel(100, 300);
    const auto [right, bottom] = toPixel(980, 100);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Near(image.At(x, y), {255, 255, 255}, 40)) ++whiteInside;
    // Probes one row four pixels above the rect and one four pixels below it.
    for (int x = left; x < right; ++x) {
        if (Near(image.At(x, top - 4), {255, 255, 255}, 40)) ++whiteOutside;
        if (Near(image.At(x, bottom + 4), {255, 255, 255}, 40)) ++whiteOutside;
    }
    EXPECT_GT(whiteInside, 500);
    EXPECT_EQ(whiteOutside, 0);
    // And the text is centred: white on both halves of the rect.
    int whiteLeftHalf = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < (left + right) / 2; ++x)
            if (Near(image.At(x, y), {255, 255, 255}, 40)) ++whiteLeftHalf;
    // Allows for glyphs of uneven weight: with 2000 white pixels in all, the left half must hold
    // between 501 and 1499.
    EXPECT_GT(whiteLeftHalf, whiteInside / 4);
    EXPECT_LT(whiteLeftHalf, whiteInside * 3 / 4);
}

// Renders the same scene three times and compares floor pixels: under a slab, in the open, and
// under the slab again once the floor ignores shadows.
TEST_F(RendererGpuTest, ShadowDarkensTheFloorBehindABoxUnlessReceiveShadowsIsOff) {
    DrawList list = SmallScene();
    list.overlay.clear();
    list.light.direction = {0, -1, 0};  // straight down: the shadow sits under the box
    list.meshes.resize(2);  // floor and the red box
    // The slab covers x and z from -1 to 1 at a height of about 3.
    list.meshes[1].world = WorldMatrix::Compose({0, 3, 0}, Quat::Identity(), {2, 0.2f, 2});
    // Captures the list by reference and renders it anew on each call, so a change made between
    // calls shows up in the next reading. The result is the sum of the three channels, read before
    // Present.
    auto floorBrightness = [&](Vec3 at) {
        renderer_.Render(list, Target(), 1.0f / 60.0f);
        const Image image = window_.ReadPixels();
        window_.Present();
        const auto [x, y] = PixelOf(list, image, at);
        const Image::Pixel p = image.At(x, y);
        return p.r + p.g + p.b;
    };
    // A floor point under the slab, seen past it; and one in the open.
    const Vec3 underEdge{0.0f, 0.0f, -0.9f};
    const int shadowed = floorBrightness(underEdge);
    const int open = floorBrightness({0.0f, 0.0f, -3.0f});
    // With an open reading of 400, the shadowed one must be below 340 and the unshadowed one
    // further down above 360.
    EXPECT_LT(shadowed, open * 0.85) << shadowed << " vs " << open;
    // The slab still casts its shadow; just the floor stops receiving it.
    list.meshes[0].receiveShadows = false;
    const int unshadowed = floorBrightness(underEdge);
    EXPECT_GT(unshadowed, open * 0.9) << unshadowed << " vs " << open;
}

TEST_F(RendererGpuTest, ArenaDrawsInFewDrawCallsWithoutGlErrors) {
    DrawList list;
    BuildSampleArena({}, list);
    // The figures checked below come from the fourth frame, after three earlier steps of 1/60 s.
    for (int frame = 0; frame < 3; ++frame) {
        renderer_.Render(list, Target(), 1.0f / 60.0f);
        window_.Present();
    }
    renderer_.Render(list, Target(), 1.0f / 60.0f);
    const RenderStats stats = renderer_.Stats();
    EXPECT_EQ(stats.glError, 0u);
    // Over 10000 triangles in fewer than 60 calls holds just while meshes are batched or
    // instanced.
    EXPECT_LT(stats.drawCalls, 60);
    EXPECT_GT(stats.triangles, 10000);
    EXPECT_GT(stats.particles, 0);
    EXPECT_GT(stats.buildMicroseconds, 0.0);
    // An optional path for saving the picture, which has to happen before the Present that
    // follows.
    if (const char* path = std::getenv("TILTYARD_RENDER_SHOT")) {
        EXPECT_FALSE(window_.Screenshot(path));
    }
    window_.Present();
    std::printf("arena: %d draw calls, %lld triangles, %d instances, build %.0f us, frame %.0f us\n", stats.drawCalls,
                static_cast<long long>(stats.triangles), stats.instances, stats.buildMicroseconds, stats.frameMicroseconds);
}

TEST_F(RendererGpuTest, EveryOverlayShapeDrawsInsideItsRect) {
    DrawList list;
    list.camera.rotation = Quat::AxisAngle(Vec3::Right(), -60);  // sky only: a plain background
    const ImageShape shapes[] = {ImageShape::RoundedRect, ImageShape::Circle, ImageShape::Panel, ImageShape::WheelSectors,
                                 ImageShape::Banner, ImageShape::StickBase, ImageShape::StickKnob};
    std::vector<Rect> rects;
    // Lays the shapes out three to a row, 340 apart: i = 4 is column 1, row 1, at (400, 1160). The
    // bound must match the length of the shapes array.
    for (int i = 0; i < 7; ++i) {
        OverlayImage image;
        image.rect = {60.0f + (i % 3) * 340.0f, 1500.0f - (i / 3) * 340.0f, 280, 280};
        image.colour = {0.9f, 0.3f, 0.1f};
        image.shape = shapes[i];
        list.overlay.emplace_back(image);
        rects.push_back(image.rect);
    }
    OverlayImage partial;
    // The free third cell of the last row. It is left out of rects because a partly filled image
    // needs sample points of its own.
    partial.rect = {740, 820, 280, 280};
    partial.colour = {0.1f, 0.1f, 0.1f};
    partial.fill = 0.25f;  // the top-right quarter, clockwise from the top
    list.overlay.emplace_back(partial);
    OverlayButton button;
    button.rect = {60, 400, 440, 160};
    button.label = "Play";
    button.pressed = true;
    list.overlay.emplace_back(button);
    OverlayTextField field;
    field.rect = {540, 400, 480, 160};
    field.placeholder = "Your name";
    field.focused = true;
    list.overlay.emplace_back(field);
    OverlayText wrapped;
    wrapped.rect = {60, 100, 960, 260};
    wrapped.text = "A long line of text that has to wrap inside its box\nand a second paragraph";
    wrapped.wrap = true;
    wrapped.fontSize = 44;
    wrapped.colour = {0, 0, 0};
    list.overlay.emplace_back(wrapped);

    renderer_.Render(list, Target(), 1.0f / 60.0f);
    EXPECT_EQ(renderer_.Stats().glError, 0u);
    const Image image = window_.ReadPixels();
    if (const char* path = std::getenv("TILTYARD_OVERLAY_SHOT")) {
        EXPECT_FALSE(WritePng(image, path));
    }
    window_.Present();
    const OverlayTransform t = renderer_.LastOverlayTransform();
    auto pixel = [&](float x, float y) {
        const Vec2 w = t.ToWindow(Vec2{x, y});
        return image.At(static_cast<int>(w.x * image.width / window_.Width()),
                        static_cast<int>((window_.Height() - w.y) * image.height / window_.Height()));
    };
    // Close to the top right corner of the 1080x1920 reference area, outside every rect drawn
    // here.
    const Image::Pixel background = pixel(1075, 1915);
    // The channel differences are summed, so an offset of 20 in each channel still counts as
    // background and 21 does not.
    auto differs = [&](Image::Pixel p) { return std::abs(p.r - background.r) + std::abs(p.g - background.g) + std::abs(p.b - background.b) > 60; };
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        EXPECT_TRUE(differs(pixel(r.x + r.width * 0.5f, r.y + r.height * 0.6f))) << "shape " << i;
        // Rects are 280 wide at a spacing of 340, which leaves gaps of 60; a point 20 out from the
        // top left corner lies in a gap and cannot touch a neighbour.
        EXPECT_FALSE(differs(pixel(r.x - 20, r.y + r.height + 20))) << "shape " << i << " spills out";
    }
    // The rect's centre is (880, 960), so the samples sit 70 to each side of it, one per quarter.
    EXPECT_TRUE(differs(pixel(740 + 210, 820 + 210)));   // top-right quarter filled
    EXPECT_FALSE(differs(pixel(740 + 70, 820 + 70)));    // bottom-left empty
    EXPECT_FALSE(differs(pixel(740 + 70, 820 + 210)));   // top-left empty
    EXPECT_TRUE(differs(pixel(60 + 220, 400 + 60)));     // button face
    EXPECT_TRUE(differs(pixel(540 + 240, 400 + 80)));    // text field
}

// The second, normal frame shows that an empty target leaves the renderer usable.
TEST_F(RendererGpuTest, ZeroSizedTargetDrawsNothingAndKeepsGoing) {
    DrawList list = SmallScene();
    renderer_.Render(list, {0, 0, 0, 0}, 1.0f / 60.0f);
    EXPECT_EQ(renderer_.Stats().drawCalls, 0);
    renderer_.Render(list, Target(), 1.0f / 60.0f);
    EXPECT_GT(renderer_.Stats().drawCalls, 0);
    EXPECT_EQ(renderer_.Stats().glError, 0u);
}

// Does not use the fixture, which would skip the test when there is no display.
TEST(Window, OpeningWithoutADisplayFailsWithAMessage) {
    const char* saved = std::getenv("DISPLAY");
    // Copied before unsetenv, since the pointer from getenv may not stay valid once the
    // environment changes.
    const std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    const char* savedWayland = std::getenv("WAYLAND_DISPLAY");
    const std::string wayland = savedWayland ? savedWayland : "";
    unsetenv("WAYLAND_DISPLAY");
    Window window;
    const auto error = window.Open();
    // Restored ahead of the assertions, because a failing ASSERT returns at once and would leave
    // later tests without a display. The old pointers serve just to tell unset from set.
    if (saved) setenv("DISPLAY", display.c_str(), 1);
    if (savedWayland) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(window.IsOpen());
    // Reading from a window that never opened gives an empty image, and a screenshot gives an
    // error.
    EXPECT_TRUE(window.ReadPixels().Empty());
    EXPECT_TRUE(window.Screenshot("/tmp/never.png").has_value());
}

// The codes are GLFW's key numbers; -1 is its unknown key, which has no name.
TEST(Window, KeyNamesMatchTheGameControls) {
    EXPECT_EQ(KeyName(87), "w");      // GLFW_KEY_W
    EXPECT_EQ(KeyName(32), "space");  // GLFW_KEY_SPACE
    EXPECT_EQ(KeyName(256), "escape");
    EXPECT_EQ(KeyName(263), "left");
    EXPECT_EQ(KeyName(265), "up");
    EXPECT_EQ(KeyName(257), "enter");
    EXPECT_EQ(KeyName(259), "backspace");
    EXPECT_EQ(KeyName(-1), "");
}

}  // namespace
}  // namespace tiltyard::render
