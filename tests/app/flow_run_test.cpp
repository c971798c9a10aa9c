// The whole game flow as a player goes through it, played by the real headless runner from
// the input scripts in data/: a first launch from the start scene through the tutorial into
// the arena, a second launch straight into the arena, and a match to its end with the revive
// and win pop-up buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using nlohmann::json;

namespace {
const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "data";
// The arena's countdown runs two minutes from the play button.
constexpr double kAfterTheMatch = 122;

json ReadJson(const std::string& path) {
    const auto text = ReadTextFile(path);
    EXPECT_TRUE(text) << path;
    return text ? json::parse(*text, nullptr, false) : json();
}

double LastEventTime(const json& script) { return script.back().at("t").get<double>(); }

class FlowRun : public ::testing::Test {
protected:
    void SetUp() override { Log().quiet = true; }

    // One launch of the game on `folder` with the script, for `seconds` of game time.
    json Launch(const std::string& folder, const json& script, double seconds) {
        const std::string scriptFile = data.File("script.json");
        const std::string reportFile = data.File("report.json");
        EXPECT_TRUE(WriteTextFileAtomic(scriptFile, script.dump()));
        app::Options options;
        options.headless = true;
        options.dataDir = (data.path / folder).string();
        options.inputFile = scriptFile;
        options.reportFile = reportFile;
        options.frames = static_cast<long>(std::ceil(seconds / app::kHeadlessFrameDelta));
        EXPECT_EQ(app::RunHeadless(options), 0);
        return ReadJson(reportFile);
    }
    static json Script(const char* name) { return ReadJson((kScripts / name).string()); }
    static const json& PlayerRider(const json& report) {
        for (const json& rider : report.at("riders"))
            if (rider.is_object() && rider.at("isThisPlayer").get<bool>()) return rider;
        ADD_FAILURE() << "no player's rider in the report";
        static const json none = json::object();
        return none;
    }
    static bool Logged(const json& report, const std::string& line) {
        for (const json& l : report.at("log"))
            if (l == line) return true;
        return false;
    }

    test::TempDataDir data;
};

TEST_F(FlowRun, FirstLaunchThroughTheTutorialThenStraightToTheArena) {
    const json firstLaunch = Script("first_launch.json");
    ASSERT_EQ(firstLaunch.back().at("click"), "FinishButton") << "the script ends on the finish button";
    const double finish = LastEventTime(firstLaunch);

    // Just before the finish button: the tutorial's final screen, nothing stored but the name.
    const json final = Launch("before-finish", firstLaunch, finish - 0.1);
    ASSERT_EQ(final.at("scene").at("index"), 1);
    EXPECT_EQ(final.at("tutorial"), json({{"step", 4}, {"text", "Now you are ready to fight!"}, {"finishButton", true}}))
        << "when the tutorial arena's layout or tuning changes, plan the route again with data/plan_tutorial_run.py";
    EXPECT_EQ(final.at("gameState"), "Menu");
    EXPECT_EQ(final.at("settings").at("tutorial"), 0);
    EXPECT_GE(final.at("needScoresForWin"), 100500) << "the score target was reached on the way";
    EXPECT_TRUE(Logged(final, "Init App Analytics"));

    // The whole first launch on an empty folder ends in the arena, the tutorial marked done.
    const json arena = Launch("player", firstLaunch, finish + 1);
    EXPECT_EQ(arena.at("scene"), json({{"index", 2}, {"name", "Arena"}}));
    EXPECT_EQ(arena.count("tutorial"), 0u);
    const json& settings = arena.at("settings");
    EXPECT_EQ(settings.at("tutorial"), 3);
    const std::string name = settings.at("PlayerName");
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, "YOUR NAME");
    EXPECT_EQ(name.find(' '), name.rfind(' ')) << "a rolled name is two words: " << name;
    EXPECT_EQ(PlayerRider(arena).at("name"), name);
    bool ranked = false;
    for (const json& row : arena.at("leaderboard")) ranked = ranked || row.get<std::string>().rfind(name + " : ", 0) == 0;
    EXPECT_TRUE(ranked) << "the leaderboard lists the player by name";

    // The next launch of the same folder: play opens the arena under the stored name.
    const json second = Launch("player", Script("second_launch.json"), 1.5);
    EXPECT_EQ(second.at("scene").at("index"), 2);
    EXPECT_EQ(second.at("settings"), settings);
    EXPECT_EQ(PlayerRider(second).at("name"), name);
}

TEST_F(FlowRun, ArenaMatchRevivesThePlayerAndItsWinButtonsSwitchScenes) {
    // A player who has finished the tutorial and only ever presses the revive button.
    const json match = Script("arena_match.json");
    std::filesystem::create_directories(data.path / "player");
    ASSERT_TRUE(WriteTextFileAtomic((data.path / "player" / "settings.json").string(),
                                    R"({"PlayerName": "Ann Pebble", "tutorial": 3})"));

    const json late = Launch("player", match, LastEventTime(match) + 0.5);
    EXPECT_EQ(late.at("scene").at("index"), 2);
    EXPECT_EQ(late.at("gameState"), "Play") << "only a respawn of the player's rider sets Play";
    EXPECT_EQ(late.at("popups").at("win"), false);

    const json over = Launch("player", match, kAfterTheMatch);
    EXPECT_EQ(over.at("gameState"), "Win");
    EXPECT_EQ(over.at("popups").at("win"), true);
    EXPECT_EQ(over.at("popups").at("revive"), false);

    const struct {
        const char* button;
        int scene;
    } buttons[] = {{"NextLevelButton", 2}, {"RestartButton", 0}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        json script = match;
        script.push_back({{"t", kAfterTheMatch}, {"click", b.button}});
        const json after = Launch("player", script, kAfterTheMatch + 0.5);
        EXPECT_FALSE(Logged(after, std::string("Input script: no active button named \"") + b.button + "\""));
        EXPECT_EQ(after.at("scene").at("index"), b.scene);
        EXPECT_FALSE(after.contains("popups") && after.at("popups").at("win").get<bool>());
        EXPECT_EQ(after.at("settings"), json({{"PlayerName", "Ann Pebble"}, {"tutorial", 3}}));
    }
}

}  // namespace
