// The player's stored name wherever the arena shows it: the rider's name label, the
// leaderboard and the win pop-up. The settings file is outside input, so any string may be
// stored; what is shown is always drawable and short, and the stored value stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "content/GameContent.h"
#include "content/StartScene.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/InputField.h"
#include "effects/PlayerName.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
constexpr float kFrame = 1.0f / 60;

// The raw settings value and the text expected on screen; control characters in the first must be
// missing from the second.
struct NameCase {
    std::string stored;
    std::string shown;
};

class NameDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        Log().quiet = true;
        // The game is installed before a test loads a scene or reads the name lists.
        content::InstallGame(runtime);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kFrame);
    }

    // Declared before the runtime, so the folder outlives it on destruction.
    test::TempDataDir data;
    Runtime runtime;
};

TEST_F(NameDisplay, StoredNameIsShownSafelyOnTheRiderTheLeaderboardAndTheWinPopUp) {
    // The long name keeps 17 characters and gains an ellipsis, 18 in all. Each broken byte becomes
    // one question mark, and format-like text such as %s passes through untouched.
    const NameCase cases[] = {
        {"Ann Pebble", "Ann Pebble"},
        {"", EnemysList::kUnnamedPlayer},
        {"Sir Reginald Bartholomew Fitzwilliam the Third", "Sir Reginald Bart\xE2\x80\xA6"},
        {"Bad \xFF\xFE bytes \xC3", "Bad ?? bytes ?"},
        {"%s%n%x {0} {1}", "%s%n%x {0} {1}"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.stored);
        // One runtime serves all cases, so the settings are cleared and the arena loaded anew each
        // time. The name must be stored before the load.
        GameSettings().Clear();
        GameSettings().SetString("PlayerName", c.stored);
        GameSettings().SetInt("tutorial", 3);
        runtime.LoadSceneNow(content::kArenaScene);
        Frames(2);

        EnemyMain* player = EnemysList::Instance()->enemyMainList.at(0).Get();
        ASSERT_TRUE(player && player->isThisPlayer);
        EXPECT_EQ(player->nameText->text, c.shown);
        const auto& rows = Scores::Instance()->scores;
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Ref<TextLabel>& row) {
            // Built with the leaderboard's own row format, so this checks the name and score and
            // not the punctuation.
            return row && row->text == Scores::RowText(c.shown, player->scores);
        })) << "the player's leaderboard row";

        PlayerController& controller = *PlayerController::Instance();
        // Puts the player ahead of the bots, then ends the match directly instead of waiting out
        // the countdown.
        player->scores = 1000;
        controller.Winner();
        // A fifth of a second of game time for the pop-up to come up.
        Frames(12);
        ASSERT_TRUE(controller.winPopup->activeSelf());
        EXPECT_EQ(controller.text->text, c.shown) << "the player's rider wins";

        EXPECT_EQ(GameSettings().GetString("PlayerName"), c.stored) << "never rewritten";
    }
}

TEST(PlayerName, ShownNamesAreValidAndShort) {
    // Covers empty, overlong and broken input, including a whole star followed by the first two
    // bytes of another.
    const std::string cases[] = {"", "Ann", std::string(300, 'x'), "\xC3", "\xE2\x98\x85\xE2\x98", std::string(40, '\xFF'),
                                 "\xF0\x9F\x90\xB4 Pony \xF0\x9F\x90\xB4 Pony \xF0\x9F\x90\xB4 Pony"};
    for (const std::string& stored : cases) {
        SCOPED_TRACE(stored);
        const std::string shown = ShownName(stored);
        EXPECT_TRUE(IsValidUtf8(shown));
        EXPECT_LE(Utf8Length(shown), kPlayerNameCharacters);
        if (IsValidUtf8(stored) && Utf8Length(stored) <= kPlayerNameCharacters) {
            EXPECT_EQ(shown, stored);
        }
    }
}

TEST(PlayerName, ControlCharactersAreNeverShown) {
    // The explicit length 8 keeps the text after the embedded null. Literals are split where a
    // following letter or digit could be read as part of the hex escape.
    const NameCase cases[] = {
        {"\x1B[31mRed\x1B[0m Knight", "[31mRed[0m Knight"},  // terminal colour codes lose their escape
        {"Tab\tNew\nLine\rBell\a", "TabNewLineBell"},
        {std::string("Nul\0Del\x7F", 8), "NulDel"},
        {"C1\xC2\x9B" "2J\xC2\x85", "C12J"},
        {"\xE2\x80\xAE" "evil\xE2\x80\xAC", "evil"},                                    // right-to-left override
        {"\xE2\x81\xA6iso\xE2\x81\xA9 \xE2\x80\x8F" "mark", "iso mark"},              // isolates and a mark
        {"\xC3\x89lo\xC3\xAFse \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xC3\x89lo\xC3\xAFse \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},  // letters stay
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(WithoutControls(c.stored), c.shown);
        EXPECT_EQ(ShownName(c.stored), c.shown);
    }
    // Broken bytes around a control join into an override once it goes: that goes too.
    const std::string joined = "\xE2\x80\x1B\xAE" "evil";
    EXPECT_EQ(WithoutControls(joined), "evil");
    // ShownName replaces broken bytes before it drops controls: E2, 80 and AE each become a
    // question mark and the escape between them goes, so they never join.
    EXPECT_EQ(ShownName(joined), "???evil");
}

TEST_F(NameDisplay, EveryRolledNameFitsTheNameField) {
    // Gives 0 for an empty list, so a list that failed to load would not fail the check below.
    auto longest = [](const char* list) {
        std::size_t n = 0;
        for (const std::string& name : EnemysList::LoadNameList(list)) n = std::max(n, Utf8Length(name));
        return n;
    };
    // The worst case: the longest first word, one space and the longest second word.
    EXPECT_LE(longest("names_1") + 1 + longest("names_2"), static_cast<std::size_t>(content::kNameCharacterLimit))
        << "a rolled name goes through the field and must not be cut there";
}

}  // namespace
