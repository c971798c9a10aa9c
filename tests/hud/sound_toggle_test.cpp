// The start scene's two sound switches: each flips its own stored value, says where it stands,
// and keeps it for the next launch; the menu loop plays under the scene.
#include <gtest/gtest.h>

#include <string>

#include "content/SoundToggles.h"
#include "content/StartScene.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "engine/ui/Button.h"
#include "engine/ui/Overlay.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
// The key also serves as the word on the button: the label is expected to read "Sound: on" or
// "Music: off".
struct Switch {
    const char* object;
    const char* key;
    const char* other;  // the key it must leave alone
};
// Found by GoogleTest through the argument's namespace, so failures name the key instead of
// dumping the struct's bytes.
void PrintTo(const Switch& s, std::ostream* os) { *os << s.key; }

class SoundToggleTest : public testing::TestWithParam<Switch> {
protected:
    void SetUp() override {
        Log().quiet = true;
        Resources::Override("names_1", R"(["Sunny"])");
        Resources::Override("names_2", R"(["Pebble"])");
        runtime.RegisterScene(0, "StartScene", content::BuildStartScene);
    }
    void TearDown() override {
        Resources::ClearOverrides();
        Log().quiet = false;
    }
    // Returns a copy and finds the button anew, so it can be used on either side of a scene
    // reload.
    std::string Label() { return runtime.ActiveScene()->Find(GetParam().object)->GetComponent<Button>()->label; }

    Runtime runtime;
};
}  // namespace

TEST_P(SoundToggleTest, FlipsItsSettingAndKeepsItForTheNextLaunch) {
    test::TempDataDir dir;
    const Switch& s = GetParam();
    runtime.LoadSceneNow(0);
    EXPECT_EQ(Label(), std::string(s.key) + "\non") << "never touched: on";

    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), s.object));
    EXPECT_EQ(GameSettings().GetInt(s.key), 0);
    EXPECT_FALSE(GameSettings().Has(s.other));
    EXPECT_EQ(Label(), std::string(s.key) + "\noff");

    test::TempDataDir::Relaunch();
    runtime.LoadSceneNow(0);
    EXPECT_EQ(Label(), std::string(s.key) + "\noff");
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), s.object));
    EXPECT_EQ(GameSettings().GetInt(s.key), 1);
    EXPECT_EQ(Label(), std::string(s.key) + "\non");
}

// While key M mutes, Sound and Music say so, and a press ends the mute rather than flipping the
// switch; Vibration is no sound and stays as it is.
TEST_P(SoundToggleTest, ReadsMutedWhileKeyMMutes) {
    test::TempDataDir dir;
    const Switch& s = GetParam();
    const bool sound = std::string(s.key) != "Vibration";
    runtime.LoadSceneNow(0);
    Audio().muted = true;
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(Label(), std::string(s.key) + (sound ? "\nmuted (M)" : "\non"));
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), s.object));
    EXPECT_EQ(Audio().muted, !sound) << "a press on Sound or Music ends the mute";
    EXPECT_EQ(GameSettings().Has(s.key), !sound) << "ending the mute leaves the switch as it was";
    Audio().muted = false;
}

INSTANTIATE_TEST_SUITE_P(Switches, SoundToggleTest,
                         testing::Values(Switch{content::kSoundToggle, "Sound", "Music"},
                                         Switch{content::kMusicToggle, "Music", "Sound"},
                                         Switch{content::kVibrationToggle, "Vibration", "Music"}),
                         [](const testing::TestParamInfo<Switch>& info) { return std::string(info.param.key); });

TEST(StartSceneSound, TheMenuLoopPlaysUnderTheStartScene) {
    test::TempDataDir dir;
    Log().quiet = true;
    Runtime runtime;
    runtime.RegisterScene(0, "StartScene", content::BuildStartScene);
    runtime.LoadSceneNow(0);
    Log().quiet = false;
    // Checked straight after loading, with no frame run, so building or loading the scene has to
    // start the loop.
    EXPECT_EQ(Audio().Music(), "music_start");
}
