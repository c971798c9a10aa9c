/*
 * Checks what the pause panel's switches store and what their buttons say. A label depends on two
 * things: the stored setting, which counts as on unless it is the number 0, and the mute flag in
 * Audio(), which covers sound and music but not vibration. Keys are queued in Input() and take
 * effect when the runtime runs a frame.
 */
#include <gtest/gtest.h>

#include "content/PauseMenu.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "engine/ui/Button.h"
#include "engine/ui/Overlay.h"
#include "hud/PausePanel.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

TEST(PausePanel, ASwitchIsOnUnlessAZeroIsStored) {
    test::TempDataDir dir;
    struct Case {
        const char* name;
        void (*store)();
        bool on;
    };
    const Case cases[] = {
        {"never set", [] {}, true},
        {"stored 1", [] { GameSettings().SetInt("Sound", 1); }, true},
        {"stored 0", [] { GameSettings().SetInt("Sound", 0); }, false},
        {"a text where a number belongs", [] { GameSettings().SetString("Sound", "loud"); }, true},
    };
    for (const Case& c : cases) {
        // Each row needs empty settings, or a value stored by the row before would decide the
        // result.
        GameSettings().Clear();
        c.store();
        EXPECT_EQ(PausePanel::SwitchOn(PausePanel::kSoundKey), c.on) << c.name;
    }
    GameSettings().Clear();
    PausePanel::Flip(PausePanel::kMusicKey);
    EXPECT_FALSE(PausePanel::SwitchOn(PausePanel::kMusicKey)) << "the first flip turns music off";
    EXPECT_EQ(GameSettings().GetInt("Music"), 0);
}

namespace {
std::string LabelOf(Runtime& runtime, const char* name) {
    return runtime.ActiveScene()->Find(name)->GetComponent<Button>()->label;
}
// Press and release get a frame each, so the key is up again before the next call presses it.
void PressKey(Runtime& runtime, Key key) {
    Input().QueueKey(key, true);
    runtime.Frame(0.02f);
    Input().QueueKey(key, false);
    runtime.Frame(0.02f);
}
}  // namespace

TEST(PausePanel, ShowsTheMuteWhateverMutedIt) {
    test::TempDataDir dir;
    Runtime runtime;
    runtime.RegisterScene(0, "Paused", [](Scene& s) { content::BuildPausePanel(s); });
    runtime.LoadSceneNow(0);
    // The mute flag is shared beyond this runtime, so the test sets its starting point itself.
    Audio().muted = false;

    PressKey(runtime, Key::M);  // muted while playing, then paused
    runtime.SetPaused(true);
    runtime.Frame(0.02f);
    EXPECT_EQ(LabelOf(runtime, content::kSoundButton), "Sound: muted (M)");
    EXPECT_EQ(LabelOf(runtime, content::kMusicButton), "Music: muted (M)");
    EXPECT_EQ(LabelOf(runtime, content::kVibrationButton), "Vibration: on") << "a mute is for the ears";

    PressKey(runtime, Key::M);  // M on the open panel
    EXPECT_FALSE(Audio().muted);
    EXPECT_EQ(LabelOf(runtime, content::kSoundButton), "Sound: on");
    PressKey(runtime, Key::M);
    EXPECT_EQ(LabelOf(runtime, content::kMusicButton), "Music: muted (M)");

    // A sound switch ends the mute and leaves the stored setting alone.
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), content::kMusicButton));
    EXPECT_FALSE(Audio().muted);
    EXPECT_FALSE(GameSettings().Has("Music"));
    // No frame has run since the click, so the click itself brings the label up to date.
    EXPECT_EQ(LabelOf(runtime, content::kMusicButton), "Music: on");
    // Vibration was not muted, so this press does flip the switch, from unset, which means on, to
    // a stored 0.
    ASSERT_TRUE(ClickButton(*runtime.ActiveScene(), content::kVibrationButton));
    EXPECT_EQ(GameSettings().GetInt("Vibration"), 0);
    EXPECT_EQ(LabelOf(runtime, content::kVibrationButton), "Vibration: off");
}
