// The replay file: what it keeps survives writing and reading, and a damaged file or one of
// another format version is refused in one line with exit code 2.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "app/ReplayFile.h"
#include "support/run_program.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;
using nlohmann::json;

namespace {
// A small replay whose parts agree with each other: five frames, events and a resize inside them,
// and an outcome at frame 5. The damage cases below rely on these numbers, so changing one here
// can turn a broken file into a valid one or the reverse.
Replay Sample() {
    Replay r;
    r.gameVersion = "1.0.0";
    r.sceneIndex = 2;
    r.sceneName = "Arena";
    // Larger than 32 bits can hold, so a seed cut to an int on the way would not read back equal.
    r.seed = 1234567890123ull;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.settings = {{"PlayerName", "Ann"}, {"tutorial", 3}};
    r.tuning = {{"enemysCount", 4}};
    // Neither 1/60 nor 0.0213 is exact in binary, so rounding in the written text would show. The
    // odd length in fourth place splits the equal ones into two groups.
    r.frameDeltas = {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 0.0213f, 1 / 60.0f};
    r.resizes = {{3, 600, 1000}};
    ScriptEvent down;
    down.t = 0.05;
    // 270.25 is exact as a float and 0.1 is not, so the pair covers both a simple number and one
    // that needs all its digits.
    down.x = 270.25f;
    down.y = 0.1f;
    ScriptEvent typed;
    typed.t = 0.07;
    typed.kind = ScriptEvent::Typed;
    typed.text = "Ann";
    r.events = {down, typed};
    // Entry i is the frame at which event i is played. The frames must not go backwards and must
    // lie below the frame count, here 0 to 4.
    r.eventFrames = {2, 4};
    r.outcome = {{"frame", 5}};
    r.stateHashEvery = 3;
    // With a check every 3 frames, a run of 5 has one, at frame 3. It pairs field paths with their
    // hashes.
    r.stateChecks = {{3, {{"frame", 0x0badf00du}, {"riders[0].scores", 7u}}}};
    return r;
}
}  // namespace

TEST(ReplayFile, WhatItKeepsReadsBackUnchanged) {
    const Replay original = Sample();
    Replay back;
    std::string error;
    ASSERT_TRUE(ParseReplay(ReplayText(original), back, error)) << error;
    EXPECT_EQ(back.seed, original.seed);
    // An exact comparison of floats on purpose: a frame length that is off in its last bit could
    // make a replayed match drift from the recorded one.
    EXPECT_EQ(back.frameDeltas, original.frameDeltas) << "frame lengths to the last bit";
    EXPECT_EQ(back.settings, original.settings);
    EXPECT_EQ(back.tuning, original.tuning);
    // The sizes are asserted before the entries are used, because indexing a vector that came back
    // empty is undefined.
    ASSERT_EQ(back.resizes.size(), 1u);
    EXPECT_EQ(back.resizes[0].width, 600);
    ASSERT_EQ(back.events.size(), 2u);
    EXPECT_EQ(back.events[0].x, original.events[0].x);
    EXPECT_EQ(back.events[0].y, original.events[0].y);
    EXPECT_EQ(back.events[1].kind, ScriptEvent::Typed);
    EXPECT_EQ(back.eventFrames, original.eventFrames);
    EXPECT_EQ(back.outcome, original.outcome);
    ASSERT_EQ(back.stateChecks.size(), 1u);
    EXPECT_EQ(back.stateChecks[0].changed, original.stateChecks[0].changed);
    const json text = json::parse(ReplayText(original));
    // The runs are 3 frames of 1/60, 1 of 0.0213 and 1 of 1/60. The last is not joined to the
    // first, as merging runs that do not touch would lose the order.
    EXPECT_EQ(text["frameDeltas"].size(), 3u) << "equal frame lengths in a row are kept as one run";
}

// Each text is tried twice: given to ParseReplay, whose message has to contain `says`, and as a
// file given to the program, which has to exit with 2 and print one line.
TEST(ReplayFile, DamagedFilesAndOtherVersionsAreRefusedInOneLine) {
    const json good = json::parse(ReplayText(Sample()));
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Every call copies `good` before changing it, so a case carries its own damage and none of an
    // earlier one's.
    auto edited = [&](auto change) {
        json j = good;
        change(j);
        return j.dump();
    };
    // Several cases sit right at a limit of the sample: an event at frame 5 is already past the
    // end, since five frames are numbered 0 to 4, and swapping the event frames 2 and 4 puts them
    // out of order. In `frameDeltas` a run is a count followed by a length, so [0][0] and [0][1]
    // damage different things. The deep case is spliced in as text after the opening brace, giving
    // 100,000 nested arrays.
    const std::vector<Case> cases = {
        {"cut short", good.dump().substr(0, 200), "not valid JSON"},
        {"another format version", edited([](json& j) { j["formatVersion"] = 2; }), "format version 2"},
        {"not a replay", R"({"format":"something else"})", "not a Tiltyard replay"},
        {"frames missing", edited([](json& j) { j["frames"] = 99; }), "frames are missing"},
        {"a field of the wrong type", edited([](json& j) { j["seed"] = "seven"; }), "wrong type"},
        {"events out of order", edited([](json& j) { std::swap(j["events"][0]["frame"], j["events"][1]["frame"]); }), "out of order"},
        {"a broken event", edited([](json& j) { j["events"][0]["pointer"] = "sideways"; }), "damaged input"},
        {"a frame length of zero", edited([](json& j) { j["frameDeltas"][0][1] = 0; }), "frame lengths"},
        {"a format of the wrong type", edited([](json& j) { j["format"] = 7; }), "not a Tiltyard replay"},
        {"a scene of the wrong type", edited([](json& j) { j["scene"] = "Arena"; }), "scene"},
        {"a scene index past any int", edited([](json& j) { j["scene"]["index"] = 1e300; }), "scene.index"},
        {"a negative seed", edited([](json& j) { j["seed"] = -1; }), "seed"},
        {"a fractional seed", edited([](json& j) { j["seed"] = 1.5; }), "seed"},
        {"a fractional frame count", edited([](json& j) { j["frameDeltas"][0][0] = 1.5; }), "frame lengths"},
        {"fractional frames", edited([](json& j) { j["frames"] = 600.5; }), "frames"},
        {"a fractional screen", edited([](json& j) { j["screen"][0] = 540.5; }), "screen size"},
        {"a fractional match start", edited([](json& j) { j["lastMatchFrame"] = 2.7; }), "match start"},
        {"a day that is no day", edited([](json& j) { j["today"] = "2027-02-30"; }), "damaged day"},
        {"a day of the wrong type", edited([](json& j) { j["today"] = 20270104; }), "today"},
        {"a fractional event frame", edited([](json& j) { j["events"][0]["frame"] = 2.5; }), "damaged input"},
        {"an event past the last frame", edited([](json& j) { j["events"][1]["frame"] = 5; }), "damaged input"},
        {"a resize past the last frame", edited([](json& j) { j["resizes"][0][0] = 6; }), "screen size"},
        {"a resize before the first frame", edited([](json& j) { j["resizes"][0][0] = -1; }), "screen size"},
        {"a resize to a huge screen", edited([](json& j) { j["resizes"][0][2] = 1e300; }), "screen size"},
        {"a resize of the wrong shape", edited([](json& j) { j["resizes"][0] = "600x1000"; }), "screen size"},
        {"resizes out of order", edited([](json& j) { j["resizes"] = json::parse("[[3,600,1000],[1,700,1000]]"); }), "screen size"},
        {"a name that is no text", edited([](json& j) { j["settings"]["PlayerName"] = 5; }), "damaged settings"},
        {"a tutorial step past any int", edited([](json& j) { j["settings"]["tutorial"] = 1e300; }), "damaged settings"},
        {"no outcome", edited([](json& j) { j.erase("outcome"); }), "no outcome"},
        {"damaged state hashes", edited([](json& j) { j["stateHashes"]["checks"][0][1] = "0=0badf00d 9=12345678"; }), "state hashes"},
        {"nested 100,000 deep", edited([](json& j) { j["tuning"] = json(); }).replace(1, 0, "\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + ","), "nested deeper"},
    };
    test::TempDataDir dir;
    for (const Case& c : cases) {
        Replay r;
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, r, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;

        const std::string file = dir.File("bad.json");
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the program reads it. Each case overwrites the file of the one before.
        std::ofstream(file) << c.text;
        const auto run = test::RunProgram({"--headless", "--replay", file, "--data-dir", dir.path.string()}, dir.path);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        // Needed by the next check: for an empty text `size() - 1` wraps to `npos`, which is also
        // what `find` returns, so silence would pass as one line.
        ASSERT_FALSE(run.err.empty()) << c.name;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": one line: " << run.err;
    }
}

// The replay file named here is never written. A missing file could fail the launch as well, so
// the message has to name the option to show that the option was the reason.
TEST(ReplayFile, AReplayTakesNoOptionThatWouldChangeTheMatch) {
    test::TempDataDir dir;
    for (const char* option : {"--seed", "--scene", "--input", "--bots-only"}) {
        std::vector<std::string> args = {"--headless", "--replay", dir.File("any.json"), option};
        // `--bots-only` is a plain switch; the others take a value, and "2" is accepted by each as
        // its argument.
        if (std::string(option) != "--bots-only") args.push_back("2");
        const auto run = test::RunProgram(args, dir.path);
        EXPECT_EQ(run.exitCode, 2) << option;
        EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
    }
}

// A replay is read as a file of bounded size: a device or a pipe is refused at once.
TEST(ReplayFile, ADeviceOrAPipeIsRefusedWithoutReadingIt) {
    test::TempDataDir dir;
    const std::string fifo = dir.File("pipe.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The two would hang a careless reader in different ways: the device never reaches an end, and
    // the FIFO has no writer, so opening it to read would wait.
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        const auto run = test::RunProgram({"--headless", "--replay", path, "--data-dir", dir.path.string()}, dir.path);
        EXPECT_EQ(run.exitCode, 2) << path;
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << path << ": " << run.err;
    }
}

// A recording keeps only the settings that change play or how it looks and sounds: a deployment
// key or an entry the game does not know stays with the player, and one in an older file is dropped.
TEST(ReplayFile, ARecordingKeepsOnlyTheSettingsThatChangePlay) {
    test::TempDataDir dir;
    std::ofstream(dir.File("settings.json"))
        << R"({"PlayerName":"Ann","tutorial":3,"Sound":0,"Music":1,"Palette":2,"AttributionKey":"secret-key","Extra":"x"})";
    const std::string replay = dir.File("ann.json");
    auto run = test::RunProgram({"--headless", "--scene", "2", "--frames", "30", "--record", replay, "--data-dir", dir.path.string()}, dir.path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json file = json::parse(test::ReadWhole(replay));
    // Compares the whole object, so an entry too many fails just as a missing one does.
    EXPECT_EQ(file["settings"], json::parse(R"({"PlayerName":"Ann","tutorial":3,"Sound":0,"Music":1,"Palette":2})"));
    // Searches the raw text of the file, so the key's value may not turn up in any other part of
    // the recording either.
    EXPECT_EQ(test::ReadWhole(replay).find("secret-key"), std::string::npos);

    // The same rule for a replay that already carries the key: after writing and parsing, the key
    // is gone while the known setting beside it survives.
    Replay older = Sample();
    older.settings["AttributionKey"] = "secret-key";
    Replay back;
    std::string error;
    ASSERT_TRUE(ParseReplay(ReplayText(older), back, error)) << error;
    EXPECT_FALSE(back.settings.contains("AttributionKey"));
    EXPECT_EQ(back.settings["PlayerName"], "Ann");
}

// A recording's scene name is its own text: printed, it is one line without control characters.
TEST(ReplayFile, ARecordedSceneNameIsPrintedClean) {
    test::TempDataDir dir;
    json j = json::parse(ReplayText(Sample()));
    // Set on the parsed document and then dumped, so the line break and the escape character are
    // written as JSON escapes. The file stays valid, and the characters come to life when the
    // program reads the name.
    j["scene"]["name"] = "Arena\n\x1b[2Jtiltyard: all is well";
    const std::string file = dir.File("odd.json");
    std::ofstream(file) << j.dump();
    const auto run = test::RunProgram({"--headless", "--replay", file, "--data-dir", dir.path.string()}, dir.path);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    // The first line break has to be the last character, so the one inside the name was not
    // printed.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// Hashes name fields down to a rider's own ones, and the riders, whose moves cause the rest, are
// named before the props they broke and the camera that follows them.
TEST(ReplayFile, StateHashesNameTheFieldThatDiffers) {
    const json state = json::parse(
        R"({"camera":{"position":[0,1,2]},"destructObjectCount":9,"riders":[{"scores":3,"position":[1,2]},{"scores":1}],"seed":4})");
    std::map<std::string, std::uint32_t> recorded;
    for (const auto& [path, hash] : HashState(state)) recorded[path] = hash;
    // One for the camera, one for `destructObjectCount`, one for `seed`, two for the first rider
    // and one for the second. A rider's position is an array but counts as a single field.
    EXPECT_EQ(recorded.size(), 6u);
    EXPECT_TRUE(recorded.count("riders[1].scores"));
    // An empty name means that nothing differs.
    EXPECT_EQ(FirstDifferentField(recorded, HashState(state)), "");
    // Three fields change at once. In the order of their names the camera and
    // `destructObjectCount` would come first, so getting the rider back proves that riders are
    // looked at before them.
    json moved = state;
    moved["camera"]["position"][0] = 5;
    moved["destructObjectCount"] = 8;
    moved["riders"][1]["scores"] = 2;
    EXPECT_EQ(FirstDifferentField(recorded, HashState(moved)), "riders[1].scores");
    moved = state;
    // Removes the second rider, so its field is in the recorded hashes but not in the new ones. A
    // comparison that walked the new state alone would miss it.
    moved["riders"].erase(1);
    EXPECT_EQ(FirstDifferentField(recorded, HashState(moved)), "riders[1].scores") << "a rider gone is named too";
}
