// The riders' colour choice: the start scene's button steps the "Palette" setting, and the arena
// gives its riders the chosen colours.
#include <gtest/gtest.h>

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
class PaletteChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().quiet = true;
        Resources::Override("names_1", R"(["Sunny"])");
        Resources::Override("names_2", R"(["Pebble"])");
        Random::Seed(7);
        runtime.RegisterScene(0, "StartScene", content::BuildStartScene);
    }
    void TearDown() override { Resources::ClearOverrides(); }
    const std::string& Label() { return runtime.ActiveScene()->Find("PaletteButton")->GetComponent<Button>()->label; }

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
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetInt("Palette"), 1) << "kept on disk";
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), "PaletteButton"));
    EXPECT_EQ(GameSettings().GetInt("Palette"), 0) << "and round again";
}

TEST_F(PaletteChoiceTest, AStoredValueOutOfRangeReadsAsTheStandardColours) {
    GameSettings().SetInt("Palette", 7);
    runtime.LoadSceneNow(0);
    EXPECT_EQ(Label(), "Colours: standard");
    content::ArenaTuning t = content::ArenaDefaults();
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
    ASSERT_TRUE(ClickButton(scene, "SpeedTab"));
    EXPECT_EQ(colour("SpeedTab"), tabs.shownTabColor);
    EXPECT_EQ(colour("HorseTab"), tabs.tabColor);
}

// Every rider colour of both palettes reads on the HUD's dark plates (relative luminance 0.3
// or more gives 4.5:1 on them), and the colour-blind palette gives each rider its own colour.
TEST(RiderPalettes, EveryColourReadsOnTheDarkPlatesAndNoneRepeats) {
    auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    for (int p : {content::palette::kStandardPalette, content::palette::kColourBlindPalette}) {
        content::ArenaTuning t = content::ArenaDefaults();
        content::ApplyPalette(t, p);
        std::vector<Rgba> seen{t.player.nameColor};
        for (const auto& bot : t.bots) seen.push_back(bot.nameColor);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Rgba& c = seen[i];
            EXPECT_GE(0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b), 0.3f) << "palette " << p << " rider " << i;
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]) << "palette " << p;
        }
    }
}
