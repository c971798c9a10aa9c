// What a player reads off the real arena frame, on a phone held upright, the same phone turned
// sideways and a desktop window: text size, text contrast against the plate behind it, and no
// HUD text covered by an edge marker or a world label.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/SceneDrawing.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/ui/Overlay.h"
#include "render/Renderer.h"
#include "render/Window.h"
#include "support/temp_data_dir.h"

namespace tiltyard {
namespace {

using render::DrawnText;
using render::Image;

// Plays a scene headlessly, draws its latest frame into a real window of the same size, and
// compares the pixels read back with the renderer's record of the texts it drew. SetUp opens the
// window first and then starts the session; Play advances the game, and Draw fills list_ and
// image_. The lookups Drawn and PlateUnder and the check ExpectReadable work from that last Draw,
// so a test has to call Play and then Draw before using them. Positions are brought into one
// space, window pixels counted from the top left, before they are compared.
struct ScreenCase {
    const char* name;
    int width, height;
    float smallestText;  // window pixels: 12 on a phone, 14 in a desktop window
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the case by
// name instead of dumping its bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

const ScreenCase kScreens[] = {{"phonePortrait", 390, 844, 12}, {"phoneLandscape", 844, 390, 12}, {"desktop", 1280, 720, 14}};

// A DISPLAY that is set but empty counts as no display.
bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Undoes the sRGB curve, because luminance weights apply to linear light: a straight segment near
// black, a power curve above it.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(float r, float g, float b) { return 0.2126f * Linear(r) + 0.7152f * Linear(g) + 0.0722f * Linear(b); }
// Colours set in code may lie outside 0..1, while the screen cannot show more than that, so each
// channel is clamped first.
float Luminance(const Rgba& c) { return Luminance(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)); }
float Luminance(Image::Pixel p) { return Luminance(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f); }
// The order of the arguments does not matter. Equal luminances give 1, and white on black gives
// 1.05 / 0.05 = 21.
float Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// Crosses is strict, so boxes that merely share an edge do not cross; Holds counts the edges as
// inside.
struct Box {
    float left, top, right, bottom;  // window pixels, origin top left
    bool Crosses(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool Holds(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
// The renderer reports drawn texts in top-left window pixels already, so nothing is flipped here,
// unlike in FromOverlay.
Box FromDrawn(const DrawnText& t) { return {t.box.x, t.box.y, t.box.x + t.box.width, t.box.y + t.box.height}; }
// ToWindow gives a rect whose y grows upward, so it is flipped by the window's height. In a window
// 844 high, y 100 with height 50 becomes top 694 and bottom 744.
Box FromOverlay(const render::Rect& r, const render::OverlayTransform& t, float windowHeight) {
    const render::Rect w = t.ToWindow(r);
    return {w.x, windowHeight - w.y - w.height, w.x + w.width, windowHeight - w.y};
}

// GoogleTest runs TearDown even when SetUp skips or fails, so TearDown has to cope with a
// half-finished SetUp.
class HudReadabilityTest : public testing::TestWithParam<ScreenCase> {
protected:
    // A derived fixture picks another scene by overriding this. SetUp calls it rather than a
    // constructor, so the override is in effect.
    virtual const char* SceneToPlay() const { return "2"; }
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        // The last argument 0 keeps a value already set in the environment. It has to be in place
        // before Open creates the GL context.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        render::WindowOptions options;
        options.title = "tests_render hud";
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.resizable = false;
        options.swapInterval = 0;
        if (auto error = window_.Open(options)) GTEST_SKIP() << "no GL window: " << *error;
        // A display smaller than the case may yield another window size. Every measurement depends
        // on the requested size, so the case is skipped rather than failed.
        if (window_.Width() != options.width || window_.Height() != options.height)
            GTEST_SKIP() << "the display cannot hold a " << options.width << "x" << options.height << " window";
        // Init returns something that tests true on an error, hence the ASSERT_FALSE.
        ASSERT_FALSE(renderer_.Init());
        Input().Reset();
        app::Options run;
        run.scene = SceneToPlay();
        // The game is laid out for the same size as the window, so its HUD positions match the
        // picture.
        run.screenWidth = options.width;
        run.screenHeight = options.height;
        run.screenGiven = true;
        std::string error;
        ASSERT_TRUE(session_.Start(run, error)) << error;
        // Reached only when Start succeeded, so TearDown never finishes a session that did not
        // start.
        started_ = true;
    }
    void TearDown() override {
        if (started_) session_.Finish();
        Input().Reset();
        // The renderer goes before the window, since its GL resources belong to the window's
        // context.
        renderer_.Shutdown();
        window_.Close();
    }
    void Play(double seconds) {
        // Whole frames at 60 per second. Adding 0.5 rounds to the nearest frame, so a product a
        // hair under a whole number loses none: 2.5 s is 150 frames, 0.2 s is 12.
        for (long f = 0; f < static_cast<long>(seconds * 60 + 0.5); ++f) session_.Frame();
    }
    Scene& ActiveScene() { return *session_.runtime.ActiveScene(); }

    void Draw() {
        app::DrawScene(ActiveScene(), renderer_,
                       {window_.FramebufferWidth(), window_.FramebufferHeight(), static_cast<float>(window_.Width()),
                        static_cast<float>(window_.Height())},
                       1.0f / 60.0f, list_);
        // Read before Present, because the back buffer's contents are undefined after a swap.
        image_ = window_.ReadPixels();
        window_.Present();
        ASSERT_FALSE(image_.Empty());
        // Text and plate boxes are in window pixels and index the image directly, which holds only
        // at a scale of one.
        ASSERT_EQ(image_.width, window_.Width()) << "one framebuffer pixel per window pixel";
    }

    // The overlay text drawn with these words (inside `within`, overlay reference pixels, when given).
    const DrawnText* Drawn(const std::string& text, const render::Rect* within = nullptr) const {
        const render::OverlayTransform& t = renderer_.LastOverlayTransform();
        for (const DrawnText& d : renderer_.LastDrawnTexts()) {
            // World labels are left out, so a label floating in the scene with the same words is
            // not mistaken for HUD text.
            if (d.inWorld || d.text != text) continue;
            // The text's centre decides whether it belongs to the given rect, which tells a
            // button's label from the same words elsewhere.
            if (within && !FromOverlay(*within, t, static_cast<float>(window_.Height()))
                               .Holds(d.box.x + d.box.width / 2, d.box.y + d.box.height / 2))
                continue;
            // This points into the renderer's own list, so use it before the next Draw.
            return &d;
        }
        return nullptr;
    }

    // The last plate (a rounded rect, panel or button) drawn under the middle of a text box.
    std::optional<Box> PlateUnder(const DrawnText& text) const {
        const render::OverlayTransform& t = renderer_.LastOverlayTransform();
        const float h = static_cast<float>(window_.Height());
        const float x = text.box.x + text.box.width / 2, y = text.box.y + text.box.height / 2;
        // Later items are drawn over earlier ones, so each hit replaces the one before: for a
        // button on a panel, the button is the answer.
        std::optional<Box> plate;
        for (const render::OverlayItem& item : list_.overlay) {
            if (const auto* i = std::get_if<render::OverlayImage>(&item)) {
                const bool flat = i->shape == render::ImageShape::RoundedRect || i->shape == render::ImageShape::Panel;
                const Box b = FromOverlay(i->rect, t, h);
                // A nearly transparent image is passed over, since what shows there is whatever
                // lies beneath it.
                if (flat && i->colour.a > 0.05f && b.Holds(x, y)) plate = b;
            } else if (const auto* b = std::get_if<render::OverlayButton>(&item)) {
                const Box box = FromOverlay(b->rect, t, h);
                if (box.Holds(x, y)) plate = box;
            }
        }
        return plate;
    }

    // What the player sees of one text: drawn at least the smallest readable size, its letters
    // really that tall on screen, and at least 4.5:1 against the plate around them.
    void ExpectReadable(const std::string& text, const Rgba& colour, const render::Rect* within = nullptr) {
        SCOPED_TRACE(std::string(GetParam().name) + ": \"" + text + "\"");
        const DrawnText* drawn = Drawn(text, within);
        ASSERT_NE(drawn, nullptr) << "drawn this frame";
        EXPECT_GE(drawn->pixelSize, GetParam().smallestText);

        // Letters: rows of the box holding pixels of the text's own colour.
        const Box ink = FromDrawn(*drawn);
        // Within 40 levels of 255 per channel. For the gold 1.0, 0.8, 0.2 that accepts red from
        // 216, green 165 to 243 and blue 12 to 90, leaving out strongly blended letter edges.
        auto near = [&](Image::Pixel p) {
            return std::abs(p.r - colour.r * 255) < 40 && std::abs(p.g - colour.g * 255) < 40 && std::abs(p.b - colour.b * 255) < 40;
        };
        // Stays -1 when no row holds the colour, which the assertion after the loop turns into a
        // failure.
        int firstRow = -1, lastRow = -1;
        for (int y = static_cast<int>(ink.top); y < static_cast<int>(std::ceil(ink.bottom)); ++y)
            for (int x = static_cast<int>(ink.left); x < static_cast<int>(std::ceil(ink.right)); ++x)
                if (near(image_.At(x, y))) {
                    if (firstRow < 0) firstRow = y;
                    lastRow = y;
                    // One matching pixel is enough to count a row.
                    break;
                }
        ASSERT_GE(firstRow, 0) << "the text's colour shows";
        // Both end rows count: rows 10 to 18 make 9.
        const int letters = lastRow - firstRow + 1;
        // Capitals and digits are shorter than the font size, hence the factor: a limit of 12 asks
        // for at least 8 rows, a limit of 14 for 9.
        EXPECT_GE(letters, 0.6f * GetParam().smallestText) << "letters " << letters << " px tall";

        // The plate: the middle luminance of its pixels outside every drawn text.
        const std::optional<Box> plate = PlateUnder(*drawn);
        ASSERT_TRUE(plate.has_value()) << "the text sits on a plate";
        std::vector<float> behind;
        // Two pixels are left off each side so the plate's blended edge does not enter the sample.
        for (int y = static_cast<int>(plate->top) + 2; y < static_cast<int>(plate->bottom) - 2; ++y)
            for (int x = static_cast<int>(plate->left) + 2; x < static_cast<int>(plate->right) - 2; ++x) {
                bool onText = false;
                for (const DrawnText& t : renderer_.LastDrawnTexts()) {
                    const Box b = FromDrawn(t);
                    // Each text's box grows by 4 pixels, so soft glyph edges just outside it are
                    // not taken for plate. World labels count as text here too.
                    if (Box{b.left - 4, b.top - 4, b.right + 4, b.bottom + 4}.Holds(static_cast<float>(x), static_cast<float>(y))) onText = true;
                }
                if (!onText) behind.push_back(Luminance(image_.At(x, y)));
            }
        ASSERT_GT(behind.size(), 20u) << "some of the plate shows around the text";
        // The median, so a few stray pixels such as an icon on the plate do not sway the result.
        // Partial sorting is enough; with an even count this takes the upper of the two middle
        // values.
        std::nth_element(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(behind.size() / 2), behind.end());
        // The letters' side uses the declared colour, not sampled pixels, which blending at the
        // edges would dull.
        const float contrast = Contrast(Luminance(colour), behind[behind.size() / 2]);
        EXPECT_GE(contrast, 4.5f) << "contrast " << contrast << ":1";
        // Puts the measured figures in the test report, for passing runs as well.
        RecordProperty(std::string(GetParam().name) + " " + text, std::to_string(drawn->pixelSize) + " px, " +
                                                                     std::to_string(letters) + " px letters, " +
                                                                     std::to_string(contrast) + ":1");
    }

    render::Window window_;
    render::Renderer renderer_;
    // Declared ahead of session_, so it is created before the session and destroyed after it.
    test::TempDataDir data_;
    app::HeadlessSession session_;
    bool started_ = false;
    render::DrawList list_;
    Image image_;
};

TEST_P(HudReadabilityTest, LeaderboardCountdownAndUpgradePopUpRead) {
    Play(2.5);
    PlayerController* match = PlayerController::Instance();
    ASSERT_NE(match, nullptr);
    match->ShowSkills();
    // Twelve frames for the pop-up to appear before the picture is taken.
    Play(0.2);
    Draw();
    const Scores* scores = Scores::Instance();
    ASSERT_NE(scores, nullptr);
    // Rows whose reference is empty are skipped; the others are each looked up by their current
    // text and colour.
    for (const Ref<TextLabel>& row : scores->scores)
        if (const TextLabel* label = row.Get()) ExpectReadable(label->text, label->color);
    ASSERT_NE(scores->timerText.Get(), nullptr);
    ExpectReadable(scores->timerText->text, scores->timerText->color);
    ExpectReadable("Par", Rgba{1.0f, 0.8f, 0.2f});
    ExpectReadable("Upgrade!", Rgba{1.0f, 0.8f, 0.2f});
    ASSERT_NE(match->skillText.Get(), nullptr);
    ExpectReadable(match->skillText->text, match->skillText->color);
}

TEST_P(HudReadabilityTest, WinPopUpReads) {
    // Long enough for the match countdown to run out and bring up the win pop-up.
    Play(122);
    Draw();
    PlayerController* match = PlayerController::Instance();
    ASSERT_NE(match, nullptr);
    ExpectReadable("Winner!", Rgba{1.0f, 0.8f, 0.2f});
    ASSERT_NE(match->text.Get(), nullptr);
    ExpectReadable(match->text->text, match->text->color);
    for (const char* button : {"Ride again", "Main menu"}) {
        const render::OverlayButton* drawn = nullptr;
        for (const render::OverlayItem& item : list_.overlay)
            if (const auto* b = std::get_if<render::OverlayButton>(&item); b && b->label == button) drawn = b;
        ASSERT_NE(drawn, nullptr) << button;
        // The button supplies both the expected label colour and the rect to search in, so the
        // same words outside the button cannot satisfy the check.
        ExpectReadable(button, drawn->labelColour, &drawn->rect);
    }
}

TEST_P(HudReadabilityTest, NoHudTextUnderAMarkerOrAWorldLabel) {
    const render::OverlayTransform* transform = nullptr;
    // Three moments of a match, two seconds apart.
    for (int moment = 0; moment < 3; ++moment) {
        Play(2);
        Draw();
        transform = &renderer_.LastOverlayTransform();
        const float h = static_cast<float>(window_.Height());
        // Edge markers: the marker-shaped badges near the left or right edge (the wheel's pointer
        // is one too, in the middle). Their own score and initial lie beside them.
        std::vector<Box> markers;
        for (const render::OverlayItem& item : list_.overlay)
            if (const auto* i = std::get_if<render::OverlayImage>(&item); i && i->shape == render::ImageShape::Marker) {
                const Box b = FromOverlay(i->rect, *transform, h);
                const float middle = (b.left + b.right) / 2;
                // Only the outer quarters count: in a window 390 wide, centres left of 97.5 or
                // right of 292.5.
                if (middle < window_.Width() * 0.25f || middle > window_.Width() * 0.75f) markers.push_back(b);
            }
        // The distance is in overlay reference pixels, so it is scaled to window pixels like the
        // boxes it is added to.
        const float reach = 110 * transform->scale;
        // A text belongs to a marker when its centre lies level with the marker and within reach
        // to either side. Such texts are exempt from the overlap checks below, since they are
        // meant to sit against the badge.
        auto onMarker = [&](const Box& text) {
            for (const Box& m : markers)
                if (Box{m.left - reach, m.top, m.right + reach, m.bottom}.Holds((text.left + text.right) / 2, (text.top + text.bottom) / 2))
                    return true;
            return false;
        };
        for (const DrawnText& text : renderer_.LastDrawnTexts()) {
            if (text.inWorld) continue;
            const Box box = FromDrawn(text);
            if (onMarker(box)) continue;
            for (const Box& m : markers) EXPECT_FALSE(m.Crosses(box)) << GetParam().name << ": a marker covers \"" << text.text << "\"";
            for (const DrawnText& label : renderer_.LastDrawnTexts()) {
                if (!label.inWorld) continue;
                // Crossing boxes are enough to fail, whether or not the letters themselves touch.
                EXPECT_FALSE(FromDrawn(label).Crosses(box))
                    << GetParam().name << ": the world label \"" << label.text << "\" covers \"" << text.text << "\"";
            }
        }
        // Markers are spread: no two overlap.
        for (std::size_t a = 0; a < markers.size(); ++a)
            for (std::size_t b = a + 1; b < markers.size(); ++b)
                EXPECT_FALSE(markers[a].Crosses(markers[b])) << GetParam().name << ": two markers stacked";
        // And inside the screen.
        for (const Box& m : markers) {
            // This checks the top and bottom of the screen; the sides are not tested here.
            EXPECT_GE(m.top, 0) << GetParam().name;
            EXPECT_LE(m.bottom, h) << GetParam().name;
        }
    }
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Screens, HudReadabilityTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// Reuses the window, session and measuring helpers on another scene. Tests registered for the base
// fixture do not run again for this one.
class StartSceneReadabilityTest : public HudReadabilityTest {
protected:
    const char* SceneToPlay() const override { return "0"; }
};

// The start scene on a first launch: the tabs (the shown one lit) and the buttons read, and a
// long, wide name above the mount shrinks to stay on the screen.
TEST_P(StartSceneReadabilityTest, TabsAndButtonsReadAndALongNameStaysOnScreen) {
    Play(0.5);
    ASSERT_TRUE(TypeIntoField(ActiveScene(), "NameField", "WWWWWWWWWWWWWWWWWW"));
    // Gives the game time to carry the typed name over to the label above the mount.
    Play(0.5);
    Draw();
    for (const char* label : {"Mount", "Records", "Lance", "PLAY", "Roll a name"}) {
        const render::OverlayButton* drawn = nullptr;
        for (const render::OverlayItem& item : list_.overlay)
            if (const auto* b = std::get_if<render::OverlayButton>(&item); b && b->label == label) drawn = b;
        ASSERT_NE(drawn, nullptr) << label;
        ExpectReadable(label, drawn->labelColour, &drawn->rect);
    }
    const render::OverlayButton* shownTab = nullptr;
    const render::OverlayButton* otherTab = nullptr;
    for (const render::OverlayItem& item : list_.overlay)
        if (const auto* b = std::get_if<render::OverlayButton>(&item)) {
            if (b->label == "Mount") shownTab = b;
            if (b->label == "Records") otherTab = b;
        }
    ASSERT_TRUE(shownTab && otherTab);
    // Compares the plates' colours, not the label colours, which ExpectReadable has already used.
    EXPECT_NE(shownTab->colour, otherTab->colour) << "the shown tab is lit";
    bool named = false;
    for (const DrawnText& t : renderer_.LastDrawnTexts()) {
        // The name field may show the same words in the overlay, so only the copy in the world is
        // measured.
        if (!t.inWorld || t.text != "WWWWWWWWWWWWWWWWWW") continue;
        named = true;
        EXPECT_GE(t.box.x, 0) << GetParam().name;
        EXPECT_LE(t.box.x + t.box.width, static_cast<float>(window_.Width())) << GetParam().name;
    }
    // Without this the bounds checks above would pass unnoticed when no such label was drawn.
    EXPECT_TRUE(named) << "the name above the mount is drawn";
}

// Adds a smaller desktop-style window to the three shared screens, held to the 12 pixel limit
// rather than 14.
INSTANTIATE_TEST_SUITE_P(Screens, StartSceneReadabilityTest,
                         testing::Values(kScreens[0], kScreens[1], kScreens[2], ScreenCase{"smallWindow", 540, 960, 12}),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tiltyard
