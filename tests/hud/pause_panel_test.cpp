/*
 * Checks how PausePanel reads and flips its stored switches, where a missing or unreadable value
 * counts as on.
 */
#include <gtest/gtest.h>

#include "engine/Settings.h"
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
        // Each case starts from empty settings, otherwise the 0 or 1 of an earlier case would
        // decide the next.
        GameSettings().Clear();
        c.store();
        EXPECT_EQ(PausePanel::SwitchOn(PausePanel::kSoundKey), c.on) << c.name;
    }
    GameSettings().Clear();
    // Nothing is stored yet, so Flip has to start from the default of on and write 0.
    PausePanel::Flip(PausePanel::kMusicKey);
    EXPECT_FALSE(PausePanel::SwitchOn(PausePanel::kMusicKey)) << "the first flip turns music off";
    EXPECT_EQ(GameSettings().GetInt("Music"), 0);
}
