// The pause through the headless runner, as an input script drives it: Escape pauses, the
// panel's buttons act, and game time leaves out the paused stretch.
#include <gtest/gtest.h>

#include <fstream>

#include "content/PauseMenu.h"
#include "engine/Settings.h"
#include "support/headless_run.h"

using namespace tiltyard;

namespace {
// Writes the JSON to script.json in the folder and returns its path for the runner. The stream is
// a temporary, closed at the end of its statement, so the text is on disk before the path is used.
// A second call for the same folder overwrites the first script.
std::string Script(const test::TempDataDir& dir, const std::string& json) {
    const std::string file = dir.File("script.json");
    std::ofstream(file) << json;
    return file;
}
}  // namespace

TEST(PauseRun, EscapePausesTheArenaAndResumeGoesOnWithoutAJump) {
    test::TempDataDir dir;
    // Paused from the frame after 1 s to the frame after the click at 3 s: two of five seconds.
    const auto report = test::RunScene("2", Script(dir, R"([
        {"t":1.0,"key":"escape","down":true}, {"t":1.1,"key":"escape","down":false},
        {"t":2.0,"click":"SoundButton"}, {"t":2.5,"click":"MusicButton"}, {"t":2.7,"click":"MusicButton"},
        {"t":3.0,"click":"ResumeButton"}])"), 5, dir);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["paused"], false);
    EXPECT_EQ(report["scene"]["name"], "Arena");
    // The margin of 0.05 leaves room for the pause and the resume taking effect on whole frames.
    EXPECT_NEAR(report["time"].get<double>(), 3.0, 0.05);
    EXPECT_EQ(report["gameState"], "Start") << "the match plays on";

    // The switches are read after a relaunch, so the values checked are the stored ones.
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetInt("Sound"), 0) << "the sound switch was turned off and kept";
    EXPECT_EQ(GameSettings().GetInt("Music"), 1) << "twice flipped: on again";
}

TEST(PauseRun, MainMenuLeavesThePausedMatchForTheStartScene) {
    test::TempDataDir dir;
    // The run lasts a second past the click, which gives the start scene time to load; a pause
    // that outlived the match would still show in the report.
    const auto report = test::RunScene("2", Script(dir, R"([
        {"t":0.5,"key":"escape","down":true}, {"t":0.6,"key":"escape","down":false},
        {"t":1.0,"click":"MainMenuButton"}])"), 2, dir);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["scene"]["name"], "StartScene");
    EXPECT_EQ(report["paused"], false) << "the start scene plays";
}

TEST(PauseRun, EveryScenePausesWithItsPanel) {
    for (const char* scene : {"0", "1", "2", "3", "4"}) {
        // A folder for each scene keeps the settings of one run out of the next.
        test::TempDataDir dir;
        // The key goes down once and nothing resumes the game, so the run reaches its end still
        // paused.
        const std::string file = Script(dir, R"([{"t":0.5,"key":"escape","down":true}])");
        app::Options options;
        options.headless = true;
        options.scene = scene;
        options.seconds = 1;
        options.inputFile = file;
        options.dataDir = dir.path.string();
        // Puts the scene's objects into the report, where the loop below looks for the Resume
        // button.
        options.reportObjects = true;
        options.reportFile = dir.File("report.json");
        ASSERT_EQ(app::RunHeadless(options), 0) << scene;
        std::ifstream in(options.reportFile);
        const auto report = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(report["paused"], true) << scene;
        bool resumeShown = false;
        for (const auto& o : report["objects"]) resumeShown = resumeShown || o["name"] == content::kResumeButton;
        EXPECT_TRUE(resumeShown) << "scene " << scene << " shows the pause panel";
    }
}

TEST(PauseRun, WhilePausedAScriptedClickReachesOnlyThePanel) {
    test::TempDataDir dir;
    const auto report = test::RunScene("0", Script(dir, R"([
        {"t":0.5,"key":"escape","down":true},
        {"t":1.0,"click":"PlayButton"}])"), 2, dir);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["scene"]["name"], "StartScene") << "play was not pressed under the panel";
    bool said = false;
    for (const auto& line : report["log"]) said = said || line == R"(Input script: no active button named "PlayButton" on the pause panel)";
    // This line proves that the click was tried and turned away; the unchanged scene name alone
    // could also mean that it never came due.
    EXPECT_TRUE(said) << report["log"].dump();
}
