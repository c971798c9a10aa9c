// Replays through the real program: a scripted match recorded in a window and played again
// headless ends with the same report; a recording with uneven frame lengths plays back exactly;
// a replay leaves the stored settings alone and says so when it ends differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/BuildId.h"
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
    EXPECT_EQ(file["gameVersion"].get<std::string>().rfind(TILTYARD_VERSION " (" + BuildCommit() + "/", 0), 0u)
        << "the version and the build: " << file["gameVersion"];
    EXPECT_EQ(file["screen"], json({540, 960}));
    EXPECT_GT(file["outcome"]["knockOuts"]["count"].get<int>(), 0) << "a match with knock-outs to reproduce";

    const auto replayed = test::RunProgram({"--headless", "--replay", replay, "--report", dir.File("report.json"), "--data-dir",
                                            dir.path.string()},
                                           dir.path);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.err.find("not by this build"), std::string::npos) << replayed.err;
    json report = ReadJson(dir.File("report.json"));
    ExpectSameMatch(file["outcome"], report);
    EXPECT_EQ(file["outcome"]["sounds"]["count"], report["sounds"].size()) << "the outcome keeps the sounds as a count and a hash";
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

// A recording passed through another JSON tool (a page's script writes 8.0 as 8 and -0.0 as 0)
// holds the same numbers and ends as recorded; a number of another value does not.
TEST(ReplayRun, TheOutcomeIsComparedByTheNumbersValues) {
    test::TempDataDir dir;
    const std::string replay = dir.File("match.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--seconds", "3", "--record", replay, "--data-dir", dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json recorded = ReadJson(replay);
    ASSERT_TRUE(recorded["outcome"]["riders"][0]["cashSpeed"].is_number_float());
    const std::function<void(json&)> wholeAsIntegers = [&](json& v) {
        if (v.is_structured())
            for (auto& child : v) wholeAsIntegers(child);
        else if (v.is_number_float() && v.get<double>() == std::trunc(v.get<double>()))
            v = static_cast<long long>(v.get<double>());
    };
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        int exitCode;
    };
    const Case cases[] = {
        {"whole numbers written without their .0", [&](json& f) { wholeAsIntegers(f["outcome"]); }, 0},
        {"a speed of another value", [](json& f) { f["outcome"]["riders"][0]["cashSpeed"] = 8.5; }, 1},
    };
    for (const Case& c : cases) {
        json file = recorded;
        c.change(file);
        const std::string changed = dir.File("changed.json");
        std::ofstream(changed) << file.dump();
        run = test::RunProgram({"--headless", "--replay", changed, "--data-dir", dir.path.string()}, dir.path);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        if (c.exitCode) {
            EXPECT_NE(test::LastLine(run.err).find("'riders[0].cashSpeed'"), std::string::npos) << c.what << ": " << run.err;
        }
    }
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

// Escape pauses and resumes; game time stands still meanwhile while the window's frames vary in
// length, and the recording plays back to the same match.
TEST(ReplayRun, AWindowMatchPausedAndResumedWithEscapeReplays) {
    test::TempDataDir dir;
    Options options;
    options.scene = "2";
    options.seed = 3;
    options.dataDir = dir.path.string();
    options.recordFile = dir.File("paused.json");
    const json recorded = RecordInProcess(options, 600, [](int f, Runtime&) {
        if (f == 40) Input().QueuePointer(0, 540, 500);
        if (f == 120) Input().QueuePointer(2, 600, 420);
        for (const int press : {200, 330}) {
            if (f == press) Input().QueueKey(Key::Escape, true);
            if (f == press + 2) Input().QueueKey(Key::Escape, false);
        }
        const float lengths[] = {1 / 60.0f, 1 / 30.0f, 1 / 90.0f, 1 / 45.0f};
        return lengths[f % 4];
    });
    const json file = ReadJson(options.recordFile);
    int pauses = 0;
    double lastT = 0;
    for (const json& e : file["events"]) {
        pauses += e.contains("pause");
        EXPECT_GE(e["t"].get<double>(), lastT) << e.dump();
        lastT = e["t"].get<double>();
    }
    EXPECT_EQ(pauses, 2) << "a pause and a resume";
    EXPECT_FALSE(recorded["paused"].get<bool>());
    ExpectSameMatch(recorded, ReplayHeadless(options.recordFile, dir));
}

// A recording keeps its state's hashes once a second; input moved by hand makes the replay part
// from them, and the message names the first frame and field that differ.
TEST(ReplayRun, AMovedInputEventIsNamedByFrameAndField) {
    test::TempDataDir dir;
    const std::string replay = dir.File("moved.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--screen", "540x960", "--seconds", "4", "--input",
                                 (kScripts / "window_match.json").string(), "--record", replay, "--data-dir", dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json file = ReadJson(replay);
    ASSERT_EQ(file["stateHashes"]["every"], 60);
    ASSERT_EQ(file["stateHashes"]["checks"].size(), 3u) << "after frames 60, 120 and 180 of 240";
    // The hands come 45 frames late: by frame 60 the rider has not yet turned.
    ASSERT_EQ(file["events"][0]["pointer"], "down");
    ASSERT_LT(file["events"][0]["frame"].get<int>(), 60);
    json moved = json::array();
    for (json e : file["events"]) {
        e["frame"] = e["frame"].get<int>() + 45;
        if (e["frame"].get<int>() < file["frames"].get<int>()) moved.push_back(e);
    }
    file["events"] = moved;
    std::ofstream(replay) << file.dump();

    run = test::RunProgram({"--headless", "--replay", replay, "--data-dir", dir.path.string()}, dir.path);
    EXPECT_EQ(run.exitCode, 1);
    const std::string line = test::LastLine(run.err);
    EXPECT_NE(line.find("at frame 60, after agreeing at frame 0"), std::string::npos) << line;
    EXPECT_NE(line.find("riders[0]."), std::string::npos) << "the player's rider, not the camera that follows it: " << line;
    EXPECT_NE(line.find("the input event nearest: frame " + std::to_string(moved[0]["frame"].get<int>()) + " {"),
              std::string::npos)
        << "the moved event is named: " << line;
}

// A recording of an older build, with the sounds listed in its outcome and no state hashes, still
// plays, after one line saying whose it is.
TEST(ReplayRun, AnOlderRecordingStillPlaysAndSaysItIsOfAnotherBuild) {
    test::TempDataDir dir;
    const std::string replay = dir.File("old.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--seconds", "5", "--bots-only", "--record", replay, "--report",
                                 dir.File("report.json"), "--data-dir", dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json file = ReadJson(replay);
    const json report = ReadJson(dir.File("report.json"));
    ASSERT_GT(report["sounds"].size(), 0u);
    file["outcome"]["sounds"] = report["sounds"];
    file.erase("stateHashes");
    file["gameVersion"] = "1.0.0";
    std::ofstream(replay) << file.dump();

    for (const char* report : {"", "-"}) {
        std::vector<std::string> args = {"--headless", "--replay", replay, "--data-dir", dir.path.string()};
        if (*report) args.insert(args.end(), {"--report", report});
        run = test::RunProgram(args, dir.path);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto says = run.err.find("this replay was recorded by tiltyard 1.0.0, not by this build");
        EXPECT_NE(says, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.find('\n', says)) << "one line, before the match plays: " << run.err;
    }
}

// The window plays a replay at the recorded frame lengths, faster or slower with --replay-speed.
TEST(ReplayRun, AWindowReplayKeepsTheRecordedPace) {
    PlaybackClock clock(2);
    const auto t0 = PlaybackClock::Clock::now();
    const auto s = [](double seconds) {
        return std::chrono::duration_cast<PlaybackClock::Clock::duration>(std::chrono::duration<double>(seconds));
    };
    EXPECT_EQ(clock.FrameEnd(t0, 0.1f) - t0, s(0.1f / 2.0));
    EXPECT_EQ(clock.FrameEnd(t0 + s(0.01), 0.1f) - t0, s(0.2f / 2.0)) << "the pace runs on from the first frame";
    const auto late = t0 + s(3);
    EXPECT_EQ(clock.FrameEnd(late, 0.1f) - late, s(0.1f / 2.0)) << "fallen far behind, it goes on from the present";
    EXPECT_EQ(clock.FallsBehind(), 1) << "and counts it: the window says the speed cannot be kept";
    EXPECT_NEAR(clock.Recorded(), 0.3, 1e-6);

    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    test::TempDataDir dir;
    const std::string replay = dir.File("paced.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--screen", "270x480", "--seconds", "2", "--bots-only", "--record",
                                 replay, "--data-dir", dir.path.string()},
                                dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto start = std::chrono::steady_clock::now();
    run = test::RunProgram({"--replay", replay, "--replay-speed", "2", "--data-dir", dir.path.string()}, dir.path);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(took, 0.95) << "2 s of play at twice the speed lasts at least a second";
}

TEST(ReplayRun, AReplaySpeedOutsideItsRangeOrWithoutAReplayIsRefused) {
    test::TempDataDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--replay", "r.json", "--replay-speed", "0"},    {"--replay", "r.json", "--replay-speed", "-1"},
        {"--replay", "r.json", "--replay-speed", "fast"}, {"--replay", "r.json", "--replay-speed", "17"},
        {"--replay", "r.json", "--replay-speed", "nan"},  {"--headless", "--replay-speed", "2"},
    };
    for (const auto& args : cases) {
        const auto run = test::RunProgram(args, dir.path);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_NE(run.err.find("--replay-speed"), std::string::npos) << run.err;
    }
}
