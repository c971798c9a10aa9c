// The riders' colour choice: the start scene's button steps the "Palette" setting, and the arena
// gives its riders the chosen colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "content/ArenaScene.h"
#include "content/Palette.h"
#include "content/StartScene.h"
#include "core/Random.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Overlay.h"
#include "hud/PanelController.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
// Runs the real start scene against a temporary settings directory, so a stored palette never
// comes from the machine's own settings.
class PaletteChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().quiet = true;
        // One first and one second name, together with the fixed seed, leave nothing to chance
        // when the start scene rolls a name.
        Resources::Override("names_1", R"(["Sunny"])");
        Resources::Override("names_2", R"(["Pebble"])");
        Random::Seed(7);
        runtime.RegisterScene(0, "StartScene", content::BuildStartScene);
    }
    // The overrides are static state that outlives the fixture, so they must be cleared or later
    // tests would see these short name lists.
    void TearDown() override { Resources::ClearOverrides(); }
    // Looks the button up in the active scene on each call, so it stays correct after a reload.
    // The reference it returns belongs to that button and must not be kept past a scene change.
    const std::string& Label() { return runtime.ActiveScene()->Find("PaletteButton")->GetComponent<Button>()->label; }

    // Declared before the runtime, so it is built first and destroyed last, and the directory is
    // there for as long as scenes can use the settings.
    test::TempDataDir data;
    Runtime runtime;
};
}  // namespace

TEST_F(PaletteChoiceTest, TheButtonStepsThroughThePalettesAndStoresTheChoice) {
    runtime.LoadSceneNow(0);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(Label(), "Colours: standard");
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), "PaletteButton"));
    EXPECT_EQ(Label(), "Colours: colour-blind");
    EXPECT_EQ(GameSettings().GetInt("Palette"), 1);
    // Makes the settings come from disk again, so the next check would fail if the click had
    // changed the value in memory only.
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetInt("Palette"), 1) << "kept on disk";
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), "PaletteButton"));
    // Two palettes make the step wrap: 0 goes to 1, and 1 goes back to 0.
    EXPECT_EQ(GameSettings().GetInt("Palette"), 0) << "and round again";
}

// The start scene's label and ApplyPalette each have to cope with a bad index. Both treat 7 as
// palette 0, so the button never names one palette while the arena uses the other.
TEST_F(PaletteChoiceTest, AStoredValueOutOfRangeReadsAsTheStandardColours) {
    GameSettings().SetInt("Palette", 7);
    runtime.LoadSceneNow(0);
    EXPECT_EQ(Label(), "Colours: standard");
    content::ArenaTuning t = content::ArenaDefaults();
    // The value is passed directly, so this checks ApplyPalette's own fallback and does not rely
    // on the scene having corrected the setting.
    content::ApplyPalette(t, 7);
    EXPECT_EQ(t.player.nameColor, content::palette::RiderColour(0, 0));
}

TEST_F(PaletteChoiceTest, TheShownTabIsLit) {
    runtime.LoadSceneNow(0);
    runtime.Frame(1.0f / 60);
    Scene& scene = *runtime.ActiveScene();
    auto colour = [&](const char* tab) { return scene.Find(tab)->GetComponent<Button>()->color; };
    const PanelController& tabs = *scene.Find("Menu")->GetComponent<PanelController>();
    EXPECT_EQ(colour("HorseTab"), tabs.shownTabColor);
    EXPECT_EQ(colour("SpeedTab"), tabs.tabColor);
    // No frame runs after the click, so both tabs must change colour within the click itself.
    ASSERT_TRUE(ClickButton(scene, "SpeedTab"));
    EXPECT_EQ(colour("SpeedTab"), tabs.shownTabColor);
    EXPECT_EQ(colour("HorseTab"), tabs.tabColor);
}

// Every rider colour of both palettes reads at 4.5:1 on the leaderboard's board and on the
// player's own lit row, and no two riders share a colour.
TEST(RiderPalettes, EveryColourReadsOnTheBoardAndThePlayersRowAndNoneRepeats) {
    // Undoes the sRGB curve, because luminance is a weighted sum of linear light. Weighting the
    // stored values directly would misjudge mid tones.
    auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    auto luminance = [&](const Rgba& c) { return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b); };
    auto contrast = [&](const Rgba& a, const Rgba& b) {
        const float la = luminance(a), lb = luminance(b);
        // Taking the larger luminance on top makes the order of the arguments irrelevant. White
        // against black gives 1.05 / 0.05 = 21, and two equal colours give 1.
        return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
    };
    for (int p : {content::palette::kStandardPalette, content::palette::kColourBlindPalette}) {
        content::ArenaTuning t = content::ArenaDefaults();
        content::ApplyPalette(t, p);
        // Only the player's name is measured against the lit row colour. The bots' names are
        // measured against the plain board below.
        EXPECT_GE(contrast(t.player.nameColor, t.playerRowColor), 4.5f) << "palette " << p << ": the player's row";
        // Index 0 is the player and the bots follow, so the rider number in a failure message
        // counts from the player.
        std::vector<Rgba> seen{t.player.nameColor};
        for (const auto& bot : t.bots) seen.push_back(bot.nameColor);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_GE(contrast(seen[i], content::palette::kHudPlate), 4.5f) << "palette " << p << " rider " << i;
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]) << "palette " << p;
        }
    }
}

namespace {
// Colour vision as the player sees it: sRGB to linear, a dichromacy simulation (Machado,
// Oliveira and Fernandes 2009, full severity), back to sRGB, then CIE L*a*b* (D65).
using Matrix = std::array<std::array<float, 3>, 3>;
// The identity matrix lets normal vision go through the same path as the simulated kinds. In the
// other three each row adds up to 1 within rounding, so greys stay grey.
const Matrix kNormal{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Matrix kProtan{{{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}}};
const Matrix kDeutan{{{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}}};
const Matrix kTritan{{{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f}, {0.004733f, 0.691367f, 0.303900f}}};

std::array<float, 3> Lab(const Rgba& c, const Matrix& vision) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    const float in[3] = {linear(c.r), linear(c.g), linear(c.b)};
    float l[3];
    // The matrices have negative entries and entries above 1, so a result can leave the
    // displayable range. Pure blue under kProtan gives a red of about -0.205, which becomes 0. The
    // clamped linear values go straight on to XYZ.
    for (int i = 0; i < 3; ++i) l[i] = std::clamp(vision[i][0] * in[0] + vision[i][1] * in[1] + vision[i][2] * in[2], 0.0f, 1.0f);
    // The divisor is the sum of the row's weights, 0.4124 + 0.3576 + 0.1805, so white gives 1. The
    // z row is scaled the same way, which puts white at lightness 100 with both colour axes at
    // about 0.
    const float x = (0.4124f * l[0] + 0.3576f * l[1] + 0.1805f * l[2]) / 0.9505f;
    const float y = 0.2126f * l[0] + 0.7152f * l[1] + 0.0722f * l[2];
    const float z = (0.0193f * l[0] + 0.1192f * l[1] + 0.9505f * l[2]) / 1.089f;
    // The straight segment takes over near black, where a cube root is too steep, and meets it at
    // about 0.207. Black gives 16/116, hence a lightness of 0.
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The smallest colour difference between two riders of a palette, over the four kinds of vision.
float ClosestPair(int palette) {
    float closest = 1e9f;
    for (const Matrix* vision : {&kNormal, &kProtan, &kDeutan, &kTritan})
        for (int i = 0; i < content::palette::kRiderColourCount; ++i)
            for (int j = 0; j < i; ++j) {
                const auto a = Lab(content::palette::RiderColour(palette, i), *vision);
                const auto b = Lab(content::palette::RiderColour(palette, j), *vision);
                // The three-argument hypot is the straight-line distance in Lab. Keeping the
                // minimum over pairs and visions means one bad pair under one kind of vision
                // decides the result.
                closest = std::min(closest, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
            }
    return closest;
}
}  // namespace

// The colour-blind palette keeps every two riders clearly apart under red-, green- and
// blue-blind vision, where the standard colours run together.
TEST(RiderPalettes, TheColourBlindPaletteStaysApartUnderSimulatedColourBlindness) {
    const float standard = ClosestPair(content::palette::kStandardPalette);
    const float safe = ClosestPair(content::palette::kColourBlindPalette);
    EXPECT_GE(safe, 15.0f);
    // The ratio guards against the two palettes drifting together: with equal palettes it would be
    // 1 and fail, even if both passed the floor of 15.
    EXPECT_GT(safe, 2 * standard) << "standard " << standard << ", colour-blind " << safe;
}
