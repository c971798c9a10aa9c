/*
 * Drives the start scene as a player would, by launching it with chosen stored values, pressing
 * buttons and typing, and then looks at the labels, the settings and the scene that opens. Launch
 * writes the settings and then loads the scene, because the scene is built from what is stored. A
 * press on play stores the name at once, but the next scene becomes active in a later frame, so
 * tests run a frame before checking it. Settings, input, today's date and the daily flag are
 * shared state, so loops over cases clear the settings and TearDown resets the other three.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/StartScene.h"
#include "core/Random.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/TextLabel.h"
#include "hud/DailyChallenge.h"
#include "hud/StartSceneControll.h"
#include "hud/PlayerRecords.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
constexpr float kFrame = 1.0f / 60;

// The start scene as the game builds it, with stand-ins for the two scenes it opens.
class StartSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().quiet = true;
        // Two first words and one second word leave just two names a roll can give, which IsRolled
        // relies on.
        Resources::Override("names_1", R"(["Sunny", "Lucky"])");
        Resources::Override("names_2", R"(["Pebble"])");
        Random::Seed(7);
        runtime.RegisterScene(0, "StartScene", content::BuildStartScene);
        runtime.RegisterScene(1, "Tutorial", [](Scene&) {});
        runtime.RegisterScene(2, "Arena", [](Scene&) {});
        runtime.RegisterScene(3, "SeaShot", [](Scene&) {});
    }
    void TearDown() override {
        Resources::ClearOverrides();
        Input().Reset();
        // The date and the daily flag are not part of the runtime, so they would carry over into
        // the next test.
        SetToday(std::nullopt);
        SetDailyInPlay(false);
    }

    // Builds the scene as a launch with these stored values would.
    void Launch(std::optional<std::string> storedName, std::optional<int> tutorial = std::nullopt) {
        // An absent name leaves the key unset, which is a first launch; an empty string would be a
        // stored name. Values from an earlier launch stay unless the caller clears them.
        if (storedName) GameSettings().SetString("PlayerName", *storedName);
        if (tutorial) GameSettings().SetInt("tutorial", *tutorial);
        runtime.LoadSceneNow(0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kFrame);
    }
    // Fetched anew on each call, because a load or a press on play changes which scene is active.
    // Do not keep the reference across either.
    Scene& scene() { return *runtime.ActiveScene(); }
    SceneObject& Object(const char* name) {
        // Tests look up switched-off objects through here, such as the name field of a returning
        // player, and expect them to be found.
        SceneObject* o = scene().Find(name, true);
        // The ASSERT macros return without a value, so they cannot be used in a function that
        // returns a reference.
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    StartSceneControll& Controller() { return *Object("StartScene").GetComponent<StartSceneControll>(); }
    TextLabel& NameText() { return *Object("NameLabel").GetComponent<TextLabel>(); }
    InputField& Field() { return *Object("NameField").GetComponent<InputField>(); }
    // A failed ASSERT here leaves this helper but not the test that called it.
    void Press(const char* button) { ASSERT_TRUE(ClickButton(scene(), button)) << button; }
    // Tells a name that was never stored from one stored as empty.
    static std::optional<std::string> Stored() {
        if (!GameSettings().Has("PlayerName")) return std::nullopt;
        return GameSettings().GetString("PlayerName");
    }
    static bool IsRolled(const std::string& name) { return name == "Sunny Pebble" || name == "Lucky Pebble"; }

    // Declared before the runtime, so the temporary data folder is there before the runtime is
    // built and outlives it.
    test::TempDataDir data;
    Runtime runtime;
};

TEST_F(StartSceneTest, FirstLaunchRollsANameAndStoresNothing) {
    Launch(std::nullopt);
    Frames(3);
    EXPECT_TRUE(IsRolled(NameText().text)) << NameText().text;
    EXPECT_EQ(NameText().color, Rgba::White());
    EXPECT_EQ(Field().Text(), "") << "the hint is not text";
    EXPECT_EQ(Field().placeholder, "YOUR NAME");
    EXPECT_TRUE(Object("NameField").activeSelf());
    EXPECT_TRUE(Object("RollButton").activeSelf());
    EXPECT_EQ(Stored(), std::nullopt);
    test::TempDataDir::Relaunch();
    EXPECT_FALSE(GameSettings().Has("PlayerName")) << "nothing on disk either";
}

struct FirstLaunchAction {
    const char* name;
    void (*act)(Scene&);
    // Empty: the rolled name shown on the label.
    std::optional<std::string> stored;
};

TEST_F(StartSceneTest, WhatStoresTheNameOnAFirstLaunch) {
    // Each runs after the first frame, once the field reports its changes.
    const FirstLaunchAction cases[] = {
        {"typing", [](Scene& s) { TypeIntoField(s, "NameField", "Ann"); }, "Ann"},
        {"clearing", [](Scene& s) { TypeIntoField(s, "NameField", "A"); TypeIntoField(s, "NameField", ""); }, ""},
        {"typing past the limit", [](Scene& s) { TypeIntoField(s, "NameField", "ABCDEFGHIJKLMNOPQRSTUV"); },
         "ABCDEFGHIJKLMNOPQR"},
        {"rolling again", [](Scene& s) { ClickButton(s, "RollButton"); }, std::nullopt},
        {"play", [](Scene& s) { ClickButton(s, "PlayButton"); }, std::nullopt},
    };
    // Settings are cleared before each launch, or the name stored by one case would make the next
    // a returning player.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettings().Clear();
        Launch(std::nullopt);
        Frames(1);
        c.act(scene());
        // Play has been pressed but no frame has run since, so the start scene and its label are
        // still there to read.
        const std::string shown = NameText().text;
        if (c.stored) {
            EXPECT_EQ(shown, *c.stored);
        } else {
            EXPECT_TRUE(IsRolled(shown)) << shown;
        }
        // The stored name equals the one on the label in each case, rolled names included.
        EXPECT_EQ(Stored(), shown);
    }
}

TEST_F(StartSceneTest, TypingOnAFirstLaunchReplacesTheHint) {
    Launch(std::nullopt);
    Frames(1);
    // Queued text goes the way real typing does: the field must have the focus, and the text
    // arrives with the next frame. TypeIntoField needs no frame.
    Field().focused = true;
    Input().QueueText("Zorro");
    Frames(1);
    EXPECT_EQ(Field().Text(), "Zorro");
    EXPECT_EQ(NameText().text, "Zorro");
    EXPECT_EQ(Stored(), "Zorro");
}

TEST_F(StartSceneTest, ControlCharactersAreNotStored) {
    Launch(std::nullopt);
    Frames(1);
    // The escape, the bell and the three bytes of U+202E, which turns text right to left, are
    // dropped. The printable "[2J" after the escape is ordinary text and stays.
    TypeIntoField(scene(), "NameField", "\x1B[2J\xE2\x80\xAEZorro\a");
    EXPECT_EQ(Stored(), "[2JZorro");
    EXPECT_EQ(NameText().text, "[2JZorro");
    GameSettings().Clear();
    // This name goes straight into the settings and past the field, so it is the press on play
    // that cleans it.
    Launch("Ann\x1B]0;title\x07");
    Press("PlayButton");
    EXPECT_EQ(Stored(), "Ann]0;title");
}

struct TypedName {
    const char* name;
    std::string typed;
    std::string stored;
};

TEST_F(StartSceneTest, TheNameLimitCountsWhatIsLeftAfterCleaning) {
    const std::string eighteen = "ABCDEFGHIJKLMNOPQR";
    // The limit is 18 characters, not bytes. In the second row 18 escapes come before "Ann" and
    // would use up the limit if counted before cleaning. The last row cleans to 19 characters and
    // loses one whole final letter, leaving 18 characters in 32 bytes. The literal is split before
    // "Ann" because A is a hex digit and would be read as part of the escape.
    const TypedName cases[] = {
        {"plain", "Ann", "Ann"},
        {"padded with escapes", "\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B\x1B" "Ann\a", "Ann"},
        {"exactly 18 after cleaning", "\x1B" + eighteen.substr(0, 9) + "\xE2\x80\xAE\x07" + eighteen.substr(9) + "\x7F",
         eighteen},
        {"30 after cleaning", "\x01\x02" + eighteen + "\x1B" + "STUVWXYZ0123", eighteen},
        {"multibyte", "\x1B\xC3\x89lodie \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x90\xB4 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         "\xC3\x89lodie \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x90\xB4 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameSettings().Clear();
        Launch(std::nullopt);
        Frames(1);
        TypeIntoField(scene(), "NameField", c.typed.c_str());
        EXPECT_EQ(Field().Text(), c.stored);
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(NameText().text, c.stored) << "a name that fits is shown whole";
    }
}

TEST_F(StartSceneTest, PlayAtOnceStoresTheRolledNameAndOpensTheTutorial) {
    Launch(std::nullopt);
    // Pressed before the first frame has run, so the rolled name must already be there to store.
    Press("PlayButton");
    ASSERT_TRUE(Stored());
    EXPECT_TRUE(IsRolled(*Stored())) << *Stored();
    Frames(1);
    EXPECT_EQ(scene().BuildIndex(), 1);
}

TEST_F(StartSceneTest, ClearedNameIsStoredEmptyByPlay) {
    Launch(std::nullopt);
    Frames(1);
    // The field starts empty, so a letter goes in first to make the clearing a change.
    TypeIntoField(scene(), "NameField", "A");
    TypeIntoField(scene(), "NameField", "");
    EXPECT_EQ(NameText().text, "");
    Press("PlayButton");
    EXPECT_EQ(Stored(), "");
}

TEST_F(StartSceneTest, TutorialFlagChoosesTheNextScene) {
    // A flag above zero opens scene 2. An absent, zero or negative one opens the tutorial, scene
    // 1.
    const struct {
        std::optional<int> tutorial;
        int scene;
    } cases[] = {{std::nullopt, 1}, {0, 1}, {-4, 1}, {3, 2}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tutorial ? std::to_string(*c.tutorial) : "absent");
        GameSettings().Clear();
        Launch("Ann", c.tutorial);
        Frames(1);
        Press("PlayButton");
        Frames(1);
        EXPECT_EQ(scene().BuildIndex(), c.scene);
    }
}

TEST_F(StartSceneTest, StoredNamesAreShownSafelyAndNeverRewritten) {
    // The label also holds 18 characters: the long name is cut to 17 and an ellipsis. Each byte
    // that is not valid UTF-8 shows as one question mark, and format marks such as %s and {0}
    // appear as plain text.
    const struct {
        std::string stored;
        std::string shown;
    } cases[] = {
        {"Ann", "Ann"},
        {"Eighteen letters!!", "Eighteen letters!!"},
        {"A name far longer than any field would ever allow", "A name far longer\xE2\x80\xA6"},
        {"Bad \xFF\xFE bytes \xC3", "Bad ?? bytes ?"},
        {"\xC3\x89lo\xC3\xAFse \xE2\x98\x85", "\xC3\x89lo\xC3\xAFse \xE2\x98\x85"},
        {"%s%n%x{0}", "%s%n%x{0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GameSettings().Clear();
        Launch(c.stored);
        Frames(3);
        EXPECT_EQ(NameText().text, c.shown);
        EXPECT_EQ(NameText().color, Rgba::White());
        EXPECT_FALSE(Object("NameField").activeSelf());
        EXPECT_FALSE(Object("RollButton").activeSelf());
        EXPECT_EQ(Stored(), c.stored);
        Press("PlayButton");
        // Shortening and question marks are for the label alone and must not reach the settings.
        EXPECT_EQ(Stored(), c.stored) << "play writes back the name as it was stored";
    }
}

TEST_F(StartSceneTest, TabButtonsSwitchThePanel) {
    Launch("Ann");
    Frames(1);
    EXPECT_TRUE(Object("HorsePanel").activeSelf());
    Press("SpeedTab");
    EXPECT_TRUE(Object("SpeedPanel").activeSelf());
    EXPECT_FALSE(Object("HorsePanel").activeSelf());
    EXPECT_FALSE(Object("SpearPanel").activeSelf());
}

// A returning player finds the records and the level on the Records tab, and a button that
// opens the name field again.
TEST_F(StartSceneTest, AReturningPlayerSeesTheRecordsAndCanChangeTheName) {
    PlayerRecords r;
    // 520 experience is level 4, which starts at 450, so the text shows 520 - 450 = 70 of the 350
    // needed.
    r.matches = 12, r.wins = 2, r.topThree = 5, r.bestScore = 48, r.bestRank = 1, r.xp = 520;
    // Stored before the launch, so that the scene finds the records when it is built.
    StoreRecords(r);
    Launch("Ann", 3);
    Frames(1);
    const std::string records = Controller().recordsText->text;
    EXPECT_NE(records.find("Level 4: 70/350 XP"), std::string::npos) << records;
    EXPECT_NE(records.find("12 matches, 2 wins, 5 top three"), std::string::npos) << records;
    EXPECT_NE(records.find("Best 48 points, 1st"), std::string::npos) << records;
    EXPECT_FALSE(Object("NameField").activeSelf());
    EXPECT_FALSE(Object("RollButton").activeSelf());
    Press("EditNameButton");
    Frames(1);
    EXPECT_TRUE(Object("NameField").activeSelf());
    EXPECT_TRUE(Object("RollButton").activeSelf());
    EXPECT_FALSE(Object("EditNameButton").activeSelf());
    EXPECT_EQ(Field().Text(), "Ann");
    Field().SetText("Bea");
    // No frame has run since SetText, so the change is stored and shown at once.
    EXPECT_EQ(Stored(), "Bea");
    EXPECT_EQ(NameText().text, "Bea");
}

TEST_F(StartSceneTest, AFirstLaunchHasNoNameToChangeAndNoRecords) {
    Launch(std::nullopt);
    Frames(1);
    EXPECT_FALSE(Object("EditNameButton").activeSelf());
    EXPECT_TRUE(Object("NameField").activeSelf());
}

// The buttons step through the looks the level has unlocked, and the choice is stored.
TEST_F(StartSceneTest, TheLooksButtonsOfferWhatTheLevelUnlocks) {
    // Each label is what one press leads to, so the list starts after the look first shown.
    // Experience of 0, 50 and 200 is level 1, 2 and 3. At level 1 None is the one pennant open and
    // a press stays on it, while at level 3 four presses go once round the lances.
    const struct {
        int xp;
        const char* button;
        std::vector<std::string> labels;
    } cases[] = {
        {0, "CoatButton", {"Coat: Brown", "Coat: White", "Coat: Brown"}},
        {0, "PennantButton", {"Pennant: None"}},
        {50, "PennantButton", {"Pennant: Red", "Pennant: None"}},
        {200, "LanceColourButton", {"Lance: Steel", "Lance: Oak", "Lance: Gold", "Lance: Your colour"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        PlayerRecords r;
        r.matches = 1;
        r.xp = c.xp;
        StoreRecords(r);
        Launch("Ann", 3);
        Frames(1);
        // The std::string makes this a comparison of text, not of pointers. It opens the tab that
        // goes with the button.
        Press(c.button == std::string("CoatButton") ? "HorseTab" : "SpearTab");
        for (const std::string& label : c.labels) {
            Press(c.button);
            Frames(1);
            EXPECT_EQ(Object(c.button).GetComponent<Button>()->label, label);
        }
        EXPECT_NE(scene().Find("Mount"), nullptr) << "the mount is shown in its coat";
    }
    // The last case ended on "Your colour", which is lance 0.
    EXPECT_EQ(StoredRecords().lance, 0) << "the last choice is stored";
}

TEST_F(StartSceneTest, TheDailyButtonPlaysTheDaysSeedAndTheSeaShotButtonTheSeaGame) {
    // A fixed date makes the expected seed known whatever day the test runs.
    SetToday(ParseDate("2026-12-31"));
    Launch("Ann", 3);
    Frames(1);
    Press("DailyButton");
    Frames(1);
    EXPECT_EQ(scene().BuildIndex(), 2);
    EXPECT_EQ(Random::LastSeed(), DailySeed(*ParseDate("2026-12-31")));
    EXPECT_TRUE(DailyInPlay());

    // The runtime is the same one, so the daily flag set by the first match is still on until the
    // start scene clears it.
    Launch("Ann", 3);
    Frames(1);
    EXPECT_FALSE(DailyInPlay()) << "back on the start scene, no daily match is in play";
    Press("SeaShotButton");
    Frames(1);
    EXPECT_EQ(scene().Name(), "SeaShot");
}

// 44 CSS pixels on a 360-pixel-wide phone are 132 of the layout's 1080 reference pixels.
TEST_F(StartSceneTest, EveryButtonIsAFingerWideAndTheHelpFitsTheDevice) {
    for (const bool touch : {false, true}) {
        Input().touchScreen = touch;
        Launch("Ann", 3);
        Frames(1);
        std::vector<Button*> buttons;
        for (auto& o : scene().Objects())
            if (Button* b = o->GetComponent<Button>()) buttons.push_back(b);
        // Without a minimum, a scene that lost its buttons would pass the size checks below.
        ASSERT_GE(buttons.size(), 12u);
        for (const Button* b : buttons) {
            EXPECT_GE(b->rect.width, 132) << b->Object().name;
            EXPECT_GE(b->rect.height, 132) << b->Object().name;
        }
        const std::string help = Controller().mountText->text;
        // Comparing the two truth values covers both directions: the finger text must be there on
        // a touch screen and must be absent without one.
        EXPECT_EQ(help.find("Hold a finger down") != std::string::npos, touch) << help;
    }
}

}  // namespace
