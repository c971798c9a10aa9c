// The real arena as the window shows it: the game runs at the fixed step, then its last frame
// goes through the scene-to-draw-list adapter and the renderer, and the picture is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/SceneDrawing.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "support/temp_data_dir.h"

namespace tiltyard {
namespace {

using render::Image;

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

// The arena at a given screen, played at the fixed step from a script.
struct ArenaRun {
    test::TempDataDir data;
    app::HeadlessSession session;

    ArenaRun(int width, int height, const std::string& script) {
        Input().Reset();
        app::Options options;
        options.scene = "2";
        options.screenWidth = width;
        options.screenHeight = height;
        options.screenGiven = true;
        if (!script.empty()) {
            options.inputFile = data.File("input.json");
            std::ofstream(options.inputFile) << script;
        }
        std::string error;
        started = session.Start(options, error);
        EXPECT_TRUE(started) << error;
    }
    ~ArenaRun() {
        session.Finish();
        Input().Reset();
    }
    void Play(double seconds) {
        for (long f = 0; started && f < static_cast<long>(seconds * 60 + 0.5); ++f) session.Frame();
    }
    void Resize(int width, int height) { session.runtime.screen = {width, height}; }
    // The player's upgrade wheel and a kill-streak banner, as a quick second knock-out brings them.
    void ShowUpgradePopUps() {
        PlayerController* match = PlayerController::Instance();
        ASSERT_NE(match, nullptr);
        match->ShowSkills();
        match->MegaKill(2);
    }
    Scene& ActiveScene() { return *session.runtime.ActiveScene(); }

    bool started = false;
};

// The window rect (pixels, origin top left) of an overlay rect, clipped to the image.
struct PixelBox {
    int left, top, right, bottom;
};
PixelBox ToPixels(const render::Rect& r, const render::OverlayTransform& t, const Image& image, float windowHeight) {
    const render::Rect w = t.ToWindow(r);
    const float k = static_cast<float>(image.height) / windowHeight;
    return {std::max(0, static_cast<int>(w.x * k)), std::max(0, static_cast<int>((windowHeight - w.y - w.height) * k)),
            std::min(image.width, static_cast<int>((w.x + w.width) * k)),
            std::min(image.height, static_cast<int>((windowHeight - w.y) * k))};
}

bool Near(Image::Pixel p, const Rgba& c, int tolerance) {
    auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return std::abs(p.r - channel(c.r)) <= tolerance && std::abs(p.g - channel(c.g)) <= tolerance &&
           std::abs(p.b - channel(c.b)) <= tolerance;
}

int CountNear(const Image& image, const PixelBox& box, const Rgba& colour, int tolerance) {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (Near(image.At(x, y), colour, tolerance)) ++n;
    return n;
}

const render::OverlayText* FindText(const render::DrawList& list, const std::string& text) {
    for (const render::OverlayItem& item : list.overlay)
        if (const auto* t = std::get_if<render::OverlayText>(&item); t && t->text == text) return t;
    return nullptr;
}

class ArenaPictureTest : public testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        render::WindowOptions options;
        options.title = "tests_render arena";
        options.swapInterval = 0;
        if (auto error = window_.Open(options)) GTEST_SKIP() << "no GL window: " << *error;
        ASSERT_FALSE(renderer_.Init());
    }
    void TearDown() override {
        renderer_.Shutdown();
        window_.Close();
    }
    // Draws the scene's current frame in the window and reads it back.
    Image Draw(Scene& scene, render::DrawList& list) {
        app::DrawScene(scene, renderer_,
                       {window_.FramebufferWidth(), window_.FramebufferHeight(), static_cast<float>(window_.Width()),
                        static_cast<float>(window_.Height())},
                       1.0f / 60.0f, list);
        EXPECT_EQ(renderer_.Stats().glError, 0u);
        Image image = window_.ReadPixels();
        if (const char* path = std::getenv("TILTYARD_ARENA_SHOT")) {
            EXPECT_FALSE(render::WritePng(image, path));
        }
        window_.Present();
        return image;
    }

    render::Window window_;
    render::Renderer renderer_;
};

TEST_F(ArenaPictureTest, AfterAPressThePlayerHudAndStickAreOnScreen) {
    // A finger goes down low in the middle and is dragged a little up: the stick shows there.
    ArenaRun run(window_.Width(), window_.Height(),
                 R"([{"t":1.0,"pointer":"down","x":360,"y":260},{"t":1.1,"pointer":"move","x":380,"y":300}])");
    ASSERT_TRUE(run.started);
    run.Play(3);
    render::DrawList list;
    const Image image = Draw(run.ActiveScene(), list);
    ASSERT_FALSE(image.Empty());
    const render::OverlayTransform& overlay = renderer_.LastOverlayTransform();
    const float windowHeight = static_cast<float>(window_.Height());

    // Not blank: a picture of many colours, not one fill.
    std::set<int> colours;
    for (int y = 0; y < image.height; y += 4)
        for (int x = 0; x < image.width; x += 4) {
            const Image::Pixel p = image.At(x, y);
            colours.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
        }
    EXPECT_GT(colours.size(), 60u);

    // The camera follows the player's rider: its colour fills part of the middle of the view.
    const Rgba playerColour{0.15f, 0.55f, 1.0f};
    const PixelBox middle{image.width * 3 / 10, image.height * 3 / 10, image.width * 7 / 10, image.height * 7 / 10};
    EXPECT_GT(CountNear(image, middle, playerColour, 60), 40);

    // The countdown at the top carries its text colour.
    const Scores* scores = Scores::Instance();
    ASSERT_NE(scores, nullptr);
    const TextLabel* timer = scores->timerText.Get();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->text.rfind("01:5", 0), 0u) << timer->text;
    const render::OverlayText* countdown = FindText(list, timer->text);
    ASSERT_NE(countdown, nullptr);
    const PixelBox timerBox = ToPixels(countdown->rect, overlay, image, windowHeight);
    EXPECT_LT(timerBox.bottom, image.height / 8) << "the countdown sits at the top";
    EXPECT_GT(CountNear(image, timerBox, timer->color, 40), 100);

    // Every leaderboard row shows its text in its rider's colour, top left.
    int rowsWithText = 0;
    for (const Ref<TextLabel>& row : scores->scores) {
        const TextLabel* label = row.Get();
        if (!label) continue;
        const render::OverlayText* drawn = FindText(list, label->text);
        ASSERT_NE(drawn, nullptr) << label->text;
        const PixelBox box = ToPixels(drawn->rect, overlay, image, windowHeight);
        EXPECT_LT(box.right, image.width / 2) << label->text;
        if (CountNear(image, box, label->color, 40) > 30) ++rowsWithText;
    }
    EXPECT_EQ(rowsWithText, static_cast<int>(scores->scores.size()));

    // The floating stick under the finger: its knob is nearly white, up and right of the press.
    const float k = static_cast<float>(image.height) / windowHeight;
    const PixelBox knob{static_cast<int>(370 * k), static_cast<int>((windowHeight - 330) * k), static_cast<int>(420 * k),
                        static_cast<int>((windowHeight - 270) * k)};
    EXPECT_GT(CountNear(image, knob, Rgba{0.95f, 0.97f, 0.95f}, 40), 50);
}

const render::OverlayImage* FindImage(const render::DrawList& list, render::ImageShape shape) {
    for (const render::OverlayItem& item : list.overlay)
        if (const auto* i = std::get_if<render::OverlayImage>(&item); i && i->shape == shape) return i;
    return nullptr;
}

TEST_F(ArenaPictureTest, UpgradeWheelAndStreakBannerDrawTheirArtwork) {
    ArenaRun run(window_.Width(), window_.Height(), "");
    ASSERT_TRUE(run.started);
    run.Play(2);
    run.ShowUpgradePopUps();
    run.Play(0.5);
    render::DrawList list;
    const Image image = Draw(run.ActiveScene(), list);
    const render::OverlayTransform& overlay = renderer_.LastOverlayTransform();
    const float windowHeight = static_cast<float>(window_.Height());

    const render::OverlayImage* wheel = FindImage(list, render::ImageShape::WheelSectors);
    ASSERT_NE(wheel, nullptr);
    const PixelBox wheelBox = ToPixels(wheel->rect, overlay, image, windowHeight);
    for (const Rgba& sector : wheel->sectorColours) {
        const Rgba shown{sector.r * wheel->colour.r, sector.g * wheel->colour.g, sector.b * wheel->colour.b};
        EXPECT_GT(CountNear(image, wheelBox, shown, 30), 1000) << "each of the three sectors shows";
    }
    const render::OverlayImage* banner = FindImage(list, render::ImageShape::Banner);
    ASSERT_NE(banner, nullptr);
    EXPECT_GT(CountNear(image, ToPixels(banner->rect, overlay, image, windowHeight), banner->colour, 30), 2000);
    bool message = false;
    for (const render::OverlayItem& item : list.overlay)
        if (const auto* t = std::get_if<render::OverlayText>(&item); t && t->text.rfind("Level up", 0) == 0) message = true;
    EXPECT_TRUE(message) << "the level-up message is drawn";
}

// Windows of other shapes, at launch or by a resize in the middle of a match (with the win
// pop-up, or the upgrade wheel and a streak banner, up as well): every overlay item stays inside
// the window.
struct ShapeCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
    int launchWidth, launchHeight;
    int width, height;
    double seconds;
    bool upgradePopUps = false;
};

class ArenaOverlayShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ArenaOverlayShapeTest, OverlayStaysInsideTheWindow) {
    const ShapeCase c = GetParam();
    ArenaRun run(c.launchWidth, c.launchHeight, "");
    ASSERT_TRUE(run.started);
    run.Play(c.seconds - 1);
    if (c.upgradePopUps) run.ShowUpgradePopUps();
    run.Resize(c.width, c.height);
    run.Play(1);
    const render::OverlayTransform overlay = render::ComputeOverlayTransform({}, static_cast<float>(c.width), static_cast<float>(c.height));
    render::DrawList list;
    app::BuildDrawList(run.ActiveScene(), c.width, c.height, overlay, list);
    ASSERT_GT(list.overlay.size(), 20u) << "the arena's HUD is drawn";
    // Edge markers sit centred on the top or bottom edge when their rider is above or below the
    // view: for them (image and score) the centre must be on the screen.
    std::vector<render::Vec2> markerCentres;
    for (const render::OverlayItem& item : list.overlay)
        if (const auto* i = std::get_if<render::OverlayImage>(&item); i && i->shape == render::ImageShape::Marker)
            markerCentres.push_back({i->rect.x + i->rect.width / 2, i->rect.y + i->rect.height / 2});
    auto onMarker = [&](const render::Rect& r) {
        for (const render::Vec2& m : markerCentres)
            if (std::abs(r.x + r.width / 2 - m.x) < 1 && std::abs(r.y + r.height / 2 - m.y) < 1) return true;
        return false;
    };
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    for (const render::OverlayItem& item : list.overlay) {
        const render::Rect reference = std::visit([](const auto& e) { return e.rect; }, item);
        const render::Rect r = overlay.ToWindow(reference);
        const std::string what = std::string(c.name) + ": item of kind " + std::to_string(item.index());
        if (onMarker(reference)) {
            const float x = r.x + r.width / 2, y = r.y + r.height / 2;
            EXPECT_TRUE(x >= -1 && x <= w + 1 && y >= -1 && y <= h + 1) << what << " (edge marker) at " << x << "," << y;
            continue;
        }
        EXPECT_GE(r.x, -1.0f) << what;
        EXPECT_GE(r.y, -1.0f) << what;
        EXPECT_LE(r.x + r.width, w + 1) << what;
        EXPECT_LE(r.y + r.height, h + 1) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ArenaOverlayShapeTest,
    testing::Values(ShapeCase{"smallAfterResize", 720, 1280, 360, 640, 6}, ShapeCase{"landscapeAfterResize", 720, 1280, 1280, 720, 6},
                    ShapeCase{"landscapeAtLaunch", 1280, 720, 1280, 720, 6}, ShapeCase{"smallWithWinPopUp", 720, 1280, 360, 640, 122},
                    ShapeCase{"landscapeWithWinPopUp", 1280, 720, 1280, 720, 122},
                    ShapeCase{"smallWithUpgradePopUps", 720, 1280, 360, 640, 4, true},
                    ShapeCase{"landscapeWithUpgradePopUps", 720, 1280, 1280, 720, 4, true}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tiltyard
