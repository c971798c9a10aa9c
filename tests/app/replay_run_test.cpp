// Replays through the real program: a scripted match recorded in a window and played again
// headless ends with the same report; a recording with uneven frame lengths plays back exactly;
// a replay leaves the stored settings alone and says so when it ends differently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/ReplayDriver.h"
#include "app/Report.h"
#include "app/RunSetup.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "support/run_program.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;
using nlohmann::json;

namespace {
const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "data";

json ReadJson(const std::filesystem::path& file) { return json::parse(test::ReadWhole(file), nullptr, false); }

// What a faithful replay must give back: riders, scores, leaderboard, knock-outs and the rest
// of the match's state.
void ExpectSameMatch(const json& recorded, const json& replayed) {
    for (const char* field : {"scene", "frame", "time", "riders", "leaderboard", "knockOuts", "gameState", "popups", "timerText",
                              "destructObjectCount", "settings"})
        EXPECT_EQ(recorded.value(field, json()), replayed.value(field, json())) << field;
}

// Records `frames` frames of a run in this process as a window would drive it: `live(frame,
// runtime)` puts the frame's hands on the input before it runs and returns its length. Returns
// the run's report.
json RecordInProcess(const Options& options, int frames, const std::function<float(int, Runtime&)>& live) {
    Runtime runtime;
    RunSetup setup;
    std::string error;
    EXPECT_TRUE(PrepareRun(options, runtime, setup, error)) << error;
    ScriptPlayer script(std::move(setup.inputEvents));
    runtime.afterInput = [&script](Scene& scene) { script.AfterInput(scene); };
    ReplayDriver tape(options, setup, runtime, script);
    tape.Start();
    runtime.LoadSceneNow(setup.sceneIndex);
    for (int f = 0; f < frames; ++f) runtime.Frame(tape.BeforeFrame(live(f, runtime)));
    EXPECT_EQ(tape.Finish(options), 0);
    json report = BuildReport(runtime, options);
    GameSettings().Close();
    return report;
}

// Plays a recording headless and returns its report.
json ReplayHeadless(const std::string& recording, const test::TempDataDir& dir) {
    Options replay;
    replay.headless = true;
    replay.replayFile = recording;
    replay.dataDir = dir.path.string();
    replay.reportFile = dir.File("replayed.json");
    EXPECT_EQ(RunHeadless(replay), 0);
    return ReadJson(replay.reportFile);
}
}  // namespace

TEST(ReplayRun, AScriptedWindowedMatchReplaysHeadlessToTheSameReport) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    test::TempDataDir dir;
    const std::string replay = dir.File("match.replay.json");
    const auto recorded = test::RunProgram({"--scene", "2", "--screen", "540x960", "--seconds", "6", "--input",
                                            (kScripts / "window_match.json").string(), "--record", replay, "--data-dir",
                                            dir.path.string()},
                                           dir.path);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const json file = ReadJson(replay);
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["gameVersion"], TILTYARD_VERSION);
    EXPECT_EQ(file["screen"], json({540, 960}));
    EXPECT_GT(file["outcome"]["knockOuts"]["count"].get<int>(), 0) << "a match with knock-outs to reproduce";

    const auto replayed = test::RunProgram({"--headless", "--replay", replay, "--report", dir.File("report.json"), "--data-dir",
                                            dir.path.string()},
                                           dir.path);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    ExpectSameMatch(file["outcome"], ReadJson(dir.File("report.json")));
}

// The window's frames vary in length; a recording keeps each one, and the replay runs them again.
TEST(ReplayRun, UnevenFrameLengthsAndLiveInputPlayBackExactly) {
    test::TempDataDir dir;
    Options options;
    options.scene = "2";
    options.seed = 11;
    options.dataDir = dir.path.string();
    options.recordFile = dir.File("uneven.json");
    const json recorded = RecordInProcess(options, 900, [](int f, Runtime&) {
        // A hand on the screen, as the window queues it between frames.
        if (f == 60) Input().QueuePointer(0, 540, 500);
        if (f > 60 && f < 300 && f % 7 == 0) Input().QueuePointer(1, 540 + static_cast<float>(f % 150), 500 + static_cast<float>(f % 90));
        if (f == 300) Input().QueuePointer(2, 600, 560);
        if (f == 320) Input().QueueKey(Key::Space, true);
        if (f == 322) Input().QueueKey(Key::Space, false);
        const float lengths[] = {1 / 60.0f, 1 / 45.0f, 1 / 90.0f, 1 / 30.0f, 1 / 75.0f};
        return lengths[f % 5];
    });
    ExpectSameMatch(recorded, ReplayHeadless(options.recordFile, dir));
}

// A pad is read as state each frame, and leaving the window pauses outside the input queue:
// both are kept, so a match ridden with a pad and paused by a lost focus plays back exactly.
TEST(ReplayRun, APadRiddenMatchPausedByLeavingTheWindowPlaysBackExactly) {
    test::TempDataDir dir;
    Options options;
    options.scene = "2";
    options.seed = 5;
    options.seedGiven = true;
    options.dataDir = dir.path.string();
    options.recordFile = dir.File("pad.json");
    GamepadState pad;
    pad.connected = true;
    const json recorded = RecordInProcess(options, 600, [&pad](int f, Runtime& runtime) {
        if (f == 30) pad.stickY = 1;  // ride up the arena
        if (f == 150) pad.stickX = 0.7f, pad.stickY = 0.4f;
        pad.buttons[static_cast<int>(PadButton::South)] = f >= 240 && f < 244;  // strike
        if (f == 300) runtime.SetPaused(true);                                  // the window lost the focus
        if (f == 360) runtime.SetPaused(false);
        Input().SetGamepad(pad);
        return 1 / 60.0f;
    });
    Input().SetGamepad({});
    int pads = 0, pauses = 0;
    const json file = ReadJson(options.recordFile);
    for (const json& e : file["events"]) {
        pads += e.contains("pad");
        pauses += e.contains("pause");
    }
    EXPECT_GE(pads, 4) << "plugged in, two stick moves, the strike's press and release";
    EXPECT_GE(pauses, 2);
    ASSERT_NE(recorded["riders"][0]["position"], json()) << "the player's rider is in the report";

    const json replayed = ReplayHeadless(options.recordFile, dir);
    ExpectSameMatch(recorded, replayed);
    EXPECT_EQ(recorded["riders"][0]["position"], replayed["riders"][0]["position"]);
}

TEST(ReplayRun, AReplayPlaysWithTheRecordedSettingsAndLeavesTheStoredOnesAlone) {
    test::TempDataDir dir;
    GameSettings().SetString("PlayerName", "Ada");
    GameSettings().Flush();  // the program below reads the file
    const std::string replay = dir.File("ada.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--seconds", "3", "--record", replay, "--data-dir", dir.path.string()}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    GameSettings().SetString("PlayerName", "Bob");
    GameSettings().Flush();

    run = test::RunProgram({"--headless", "--replay", replay, "--report", "-", "--data-dir", dir.path.string()}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(json::parse(run.out, nullptr, false)["riders"][0]["name"], "Ada");
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetString("PlayerName"), "Bob");
}

TEST(ReplayRun, AReplayThatEndsDifferentlyFromItsRecordingSaysWhere) {
    test::TempDataDir dir;
    const std::string replay = dir.File("bots.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--seconds", "20", "--bots-only", "--record", replay, "--data-dir",
                                 dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json file = ReadJson(replay);
    ASSERT_TRUE(file["botsOnly"].get<bool>());
    file["outcome"]["leaderboard"][0] = "Somebody Else : 999";
    std::ofstream(replay) << file.dump();

    run = test::RunProgram({"--headless", "--replay", replay, "--data-dir", dir.path.string()}, dir.path);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(test::LastLine(run.err).find("'leaderboard'"), std::string::npos) << run.err;
}

TEST(ReplayRun, AHeadlessRecordingReplaysInTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    test::TempDataDir dir;
    const std::string replay = dir.File("headless.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--screen", "270x480", "--seconds", "2", "--bots-only", "--record",
                                 replay, "--data-dir", dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The window checks the outcome itself: exit 1 and a line if the match ended otherwise.
    run = test::RunProgram({"--replay", replay, "--data-dir", dir.path.string()}, dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("ended differently"), std::string::npos) << run.err;
}

// A recording from the start scene marks where the match began, so a viewer can skip to it.
TEST(ReplayRun, ARecordingMarksTheFrameThatLoadedTheLastMatch) {
    test::TempDataDir dir;
    const std::string script = dir.File("play.json");
    std::ofstream(script) << R"([{"t":0.5,"click":"PlayButton"}])";
    const std::string replay = dir.File("visit.json");
    auto run = test::RunProgram({"--headless", "--scene", "0", "--seconds", "2", "--input", script, "--record", replay, "--data-dir",
                                 dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json file = ReadJson(replay);
    ASSERT_EQ(file["outcome"]["scene"]["name"], "Tutorial") << "PLAY on a first launch leads to the tutorial arena";
    // The click comes due in frame 29 (t = 0.5); the load it asks for opens frame 30.
    EXPECT_EQ(file["lastMatchFrame"], 30);
    run = test::RunProgram({"--headless", "--replay", replay, "--data-dir", dir.path.string()}, dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.err;
}
