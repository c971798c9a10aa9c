// The replay file: what it keeps survives writing and reading, and a damaged file or one of
// another format version is refused in one line with exit code 2.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ReplayFile.h"
#include "support/run_program.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;
using nlohmann::json;

namespace {
// Builds a small replay whose parts agree with each other, which the damaged cases further down
// rely on: five frame lengths go with an outcome at frame 5, and each event has its frame, in
// rising order.
Replay Sample() {
    Replay r;
    r.gameVersion = "1.0.0";
    r.sceneIndex = 2;
    r.sceneName = "Arena";
    // Needs more than 32 bits, so a seed narrowed on its way through the file would come back
    // changed.
    r.seed = 1234567890123ull;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.settings = {{"PlayerName", "Ann"}, {"tutorial", 3}};
    r.tuning = {{"enemysCount", 4}};
    // 1/60 has no exact binary form, so digits lost in the text would show. The odd 0.0213 splits
    // the equal lengths into runs of three, one and one.
    r.frameDeltas = {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 0.0213f, 1 / 60.0f};
    r.resizes = {{3, 600, 1000}};
    ScriptEvent down;
    down.t = 0.05;
    down.x = 270.25f;
    // Unlike 270.25, which a float holds exactly, 0.1 is rounded and tests the digits written.
    down.y = 0.1f;
    ScriptEvent typed;
    typed.t = 0.07;
    typed.kind = ScriptEvent::Typed;
    typed.text = "Ann";
    r.events = {down, typed};
    // Runs parallel to `events`: the pointer goes down in frame 2, the text is typed in frame 4.
    r.eventFrames = {2, 4};
    r.outcome = {{"frame", 5}};
    return r;
}
}  // namespace

TEST(ReplayFile, WhatItKeepsReadsBackUnchanged) {
    const Replay original = Sample();
    Replay back;
    std::string error;
    ASSERT_TRUE(ParseReplay(ReplayText(original), back, error)) << error;
    EXPECT_EQ(back.seed, original.seed);
    EXPECT_EQ(back.frameDeltas, original.frameDeltas) << "frame lengths to the last bit";
    EXPECT_EQ(back.settings, original.settings);
    EXPECT_EQ(back.tuning, original.tuning);
    // An ASSERT, because indexing an empty vector on the next line would be undefined.
    ASSERT_EQ(back.resizes.size(), 1u);
    EXPECT_EQ(back.resizes[0].width, 600);
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[0].x, original.events[0].x);
    EXPECT_EQ(back.events[0].y, original.events[0].y);
    EXPECT_EQ(back.events[1].kind, ScriptEvent::Typed);
    EXPECT_EQ(back.eventFrames, original.eventFrames);
    EXPECT_EQ(back.outcome, original.outcome);
    const json text = json::parse(ReplayText(original));
    EXPECT_EQ(text["frameDeltas"].size(), 3u) << "equal frame lengths in a row are kept as one run";
}

TEST(ReplayFile, DamagedFilesAndOtherVersionsAreRefusedInOneLine) {
    const json good = json::parse(ReplayText(Sample()));
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Damages a copy of the good replay in one place, so the refusal can come only from that
    // change.
    auto edited = [&](auto change) {
        json j = good;
        change(j);
        return j.dump();
    };
    // The edited cases are still valid JSON, so the replay's own checks have to catch them: 99
    // frames are claimed where lengths for 5 are stored, and the swap turns the event frames 2, 4
    // into 4, 2.
    const std::vector<Case> cases = {
        {"cut short", good.dump().substr(0, 200), "not valid JSON"},
        {"another format version", edited([](json& j) { j["formatVersion"] = 2; }), "format version 2"},
        {"not a replay", R"({"format":"something else"})", "not a Tiltyard replay"},
        {"frames missing", edited([](json& j) { j["frames"] = 99; }), "frames are missing"},
        {"a field of the wrong type", edited([](json& j) { j["seed"] = "seven"; }), "wrong type"},
        {"events out of order", edited([](json& j) { std::swap(j["events"][0]["frame"], j["events"][1]["frame"]); }), "out of order"},
        {"a broken event", edited([](json& j) { j["events"][0]["pointer"] = "sideways"; }), "damaged input"},
        {"a frame length of zero", edited([](json& j) { j["frameDeltas"][0][1] = 0; }), "frame lengths"},
    };
    test::TempDataDir dir;
    for (const Case& c : cases) {
        Replay r;
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, r, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;

        const std::string file = dir.File("bad.json");
        std::ofstream(file) << c.text;
        // The same text now goes through the program, which has to turn the parser's refusal into
        // an exit code and a message.
        const auto run = test::RunProgram({"--headless", "--replay", file, "--data-dir", dir.path.string()}, dir.path);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        // Needed for the next check: with empty output, size() - 1 wraps to npos, which is also
        // what find returns, and the two would compare equal.
        ASSERT_FALSE(run.err.empty()) << c.name;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line: " << run.err;
    }
}

TEST(ReplayFile, AReplayTakesNoOptionThatWouldChangeTheMatch) {
    test::TempDataDir dir;
    for (const char* option : {"--seed", "--scene", "--input", "--bots-only"}) {
        // The replay file is never created. The options alone have to be refused, which is why the
        // message must name the option.
        std::vector<std::string> args = {"--headless", "--replay", dir.File("any.json"), option};
        // --bots-only is a plain flag; the other three take a value, and 2 will do for each.
        if (std::string(option) != "--bots-only") args.push_back("2");
        const auto run = test::RunProgram(args, dir.path);
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
    }
}
