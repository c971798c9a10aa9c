// What a finger can do beside steering, through the headless runner: the pause button, the
// places of the pause panel, the sea game's way back, the tutorial's skip, and what the run
// reports of vibrations and of the sea game's splash.
#include <gtest/gtest.h>

#include <fstream>

#include "content/PauseMenu.h"
#include "content/SeaShotScene.h"
#include "content/TutorialContent.h"
#include "engine/Settings.h"
#include "support/headless_run.h"

using namespace tiltyard;

namespace {
std::string Script(const test::TempDataDir& dir, const std::string& json) {
    const std::string file = dir.File("script.json");
    std::ofstream(file) << json;
    return file;
}

bool Has(const nlohmann::json& list, const char* field, const std::string& value) {
    for (const auto& e : list)
        if (e.value(field, "") == value) return true;
    return false;
}

// The pause button's centre on the default 1080 x 1920 screen (script pixels, origin bottom left).
constexpr const char* kTapPause = R"({"t":0.5,"pointer":"down","x":1000,"y":1704},{"t":0.55,"pointer":"up","x":1000,"y":1704})";
}  // namespace

TEST(PhoneControls, ATapOnThePauseButtonPausesAndIsNoPlay) {
    struct Case {
        const char* scene;
        const char* name;
    };
    for (const Case c : {Case{"1", "Tutorial"}, Case{"2", "Arena"}, Case{"3", "SeaShot"}}) {
        test::TempDataDir dir;
        const auto report = test::RunScene(c.scene, Script(dir, std::string("[") + kTapPause + "]"), 1.5, dir);
        ASSERT_TRUE(report.is_object()) << c.name;
        EXPECT_EQ(report["scene"]["name"], c.name);
        EXPECT_EQ(report["paused"], true) << c.name;
        // The sea game fires at any tap; the tutorial's first touch starts the ride.
        EXPECT_FALSE(Has(report["sounds"], "cue", "cannon")) << c.name << ": the tap fired the cannon";
        if (c.scene == std::string("1")) {
            EXPECT_EQ(report["gameState"], "Menu") << "the tap did not release the tutorial";
        }
    }
}

TEST(PhoneControls, ThePausePanelAndTheSeaGameLeadToTheirPlaces) {
    struct Case {
        const char* scene;
        const char* clicks;  // after the pause at 0.5 s, when paused is true
        bool pause;
        const char* lands;
    };
    const Case cases[] = {
        {"2", R"({"t":1.0,"click":"PlaceButton"})", true, "SeaShot"},
        {"1", R"({"t":1.0,"click":"PlaceButton"})", true, "SeaShot"},
        {"3", R"({"t":1.0,"click":"PlaceButton"})", true, "Arena"},
        {"3", R"({"t":1.0,"click":"MainMenuButton"})", true, "StartScene"},
        {"3", R"({"t":1.0,"click":"SeaBackButton"})", false, "StartScene"},
    };
    for (const Case& c : cases) {
        test::TempDataDir dir;
        const std::string pause = c.pause ? std::string(kTapPause) + "," : "";
        const auto report = test::RunScene(c.scene, Script(dir, "[" + pause + c.clicks + "]"), 1.5, dir);
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["scene"]["name"], c.lands) << "from scene " << c.scene << " by " << c.clicks;
        EXPECT_EQ(report["paused"], false) << "the new place plays";
    }
}

TEST(PhoneControls, SkipIsOfferedAfterTheFirstStepAndFinishesTheTutorial) {
    test::TempDataDir dir;
    // Skip is clicked at once (not there yet), then after riding out of the start area.
    const auto report = test::RunScene("1", Script(dir, R"([
        {"t":0.3,"click":"SkipTutorialButton"},
        {"t":0.5,"pointer":"down","x":540,"y":420}, {"t":0.55,"joystick":[0,1]},
        {"t":5.0,"pointer":"up","x":540,"y":420}, {"t":5.0,"joystick":null},
        {"t":5.5,"click":"SkipTutorialButton"}])"), 7, dir);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["scene"]["name"], "Arena") << "the skip opens the arena";
    bool early = false;
    for (const auto& line : report["log"])
        early = early || line.get<std::string>().find("SkipTutorialButton") != std::string::npos;
    EXPECT_TRUE(early) << "at step 0 there is no skip: " << report["log"].dump();
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetInt("tutorial"), 3) << "stored as the finish button stores it";
}

TEST(PhoneControls, VibrationsAreListedBesideTheSoundsAndTheShoreIsNoSplash) {
    struct Case {
        const char* script;
        const char* scene;
        double seconds;
        const char* felt;      // a vibration the run must list
        bool splashHeard;
    };
    const Case cases[] = {
        {"seashot/data/sea_win_shore.json", "SeaShot", 12, "win", false},
        {"seashot/data/sea_lose_shark.json", "SeaShot", 12, nullptr, true},
        {"app/data/first_launch.json", "0", 25, "hit", true},
    };
    for (const Case& c : cases) {
        test::TempDataDir dir;
        const auto report = test::RunScene(c.scene, std::string(TILTYARD_SOURCE_DIR) + "/tests/" + c.script, c.seconds, dir);
        ASSERT_TRUE(report.is_object()) << c.script;
        ASSERT_TRUE(report["vibrations"].is_array()) << c.script;
        if (c.felt) {
            EXPECT_TRUE(Has(report["vibrations"], "cue", c.felt)) << c.script << ": " << report["vibrations"].dump();
        } else {
            EXPECT_TRUE(report["vibrations"].empty()) << c.script << ": a loss is not felt";
        }
        for (const auto& v : report["vibrations"]) EXPECT_FALSE(v["pattern"].empty()) << v.dump();
        if (c.splashHeard) continue;
        EXPECT_FALSE(Has(report["sounds"], "cue", "splash")) << c.script << ": " << report["sounds"].dump();
    }
}
