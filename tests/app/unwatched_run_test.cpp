// A run nobody watches leaves out thrown riders, debris and the HUD's placement: what the match
// counts must come out exactly as in a watched run.
#include <gtest/gtest.h>

#include <string>

#include "app/HeadlessRunner.h"
#include "app/Report.h"
#include "app/Simulate.h"
#include "effects/EffectPools.h"
#include "engine/Log.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;
using json = nlohmann::json;

namespace {

// What one match leaves for comparison. debrisShown stays true once any frame has shown a burst,
// even if the burst is gone by the end.
struct Outcome {
    json report;
    bool debrisShown = false;
};

// Plays the scripted arena match for 125 seconds. Two calls with the same seed and script differ
// in `watched` alone, so a difference in their reports comes from the presentation.
Outcome PlayArena(const test::TempDataDir& dir, std::uint64_t seed, const std::string& script, bool watched) {
    Options o;
    o.headless = true;
    o.scene = "2";
    o.seed = seed;
    o.seconds = 125;
    o.inputFile = script;
    o.dataDir = dir.path.string();
    // The log outlives a session, so what an earlier match left in it is cleared before this one
    // starts.
    Log().Clear();
    Log().quiet = true;
    Outcome out;
    {
        // The inner block ends the session before the log is made loud again.
        HeadlessSession session;
        // Set before Start, so that the whole match runs one way from its first frame.
        session.runtime.presentationWatched = watched;
        std::string error;
        EXPECT_TRUE(session.Start(o, error)) << error;
        for (long f = 0; f < session.FramesToRun(); ++f) {
            session.Frame();
            // Looked at after each frame, since a burst may come and go in between. The pools and
            // each clone may be absent, so both are tested before use.
            if (const EffectPools* pc = EffectPools::Instance())
                for (const auto& clone : pc->destroingObjects)
                    if (const SceneObject* burst = clone.Get(); burst && burst->activeSelf()) out.debrisShown = true;
        }
        // The report reads the live runtime, so it is built before Finish.
        out.report = BuildReport(session.runtime, o);
        session.Finish();
    }
    Log().quiet = false;
    return out;
}

}  // namespace

TEST(UnwatchedRun, OnlyRunsThatShowNothingTakeIt) {
    struct Case {
        const char* what;
        Options options;
        bool quick;
    };
    // Each of these differs from the defaults in one field, so a wrong answer points at a single
    // option.
    Options plain, summary, report, objects, screenshot, recording, replay;
    summary.summary = true;
    report.reportFile = "-";
    objects.reportObjects = true;
    screenshot.screenshot = "shot.png";
    recording.recordFile = "match.replay";
    replay.replayFile = "match.replay";
    const Case cases[] = {
        {"no report", plain, true},          {"--summary only", summary, true}, {"--report", report, false},
        {"--report-objects", objects, false}, {"a screenshot", screenshot, false}, {"a recording", recording, false},
        {"a replay checked against its recorded end", replay, false},
    };
    for (const Case& c : cases) EXPECT_EQ(QuickPath(c.options), c.quick) << c.what;
}

// Bots-only matches: the results a study writes, field for field and byte for byte.
TEST(UnwatchedRun, BotsOnlyResultsAreTheSameForManySeeds) {
    test::TempDataDir dir;
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        const json watched = PlayMatch(seed, "", dir.path.string(), true);
        const json unwatched = PlayMatch(seed, "", dir.path.string(), false);
        // Two matches that both failed could give equal values and pass the comparison, so a real
        // result is asked for first.
        ASSERT_TRUE(watched.is_object()) << seed;
        // Comparing the dumped text also covers how the numbers are written, not just their
        // values.
        EXPECT_EQ(watched.dump(), unwatched.dump()) << "seed " << seed;
    }
    Log().quiet = false;
}

// A player's match with taps, revives and knock-outs: every field the outcome is read from is
// the same, while the unwatched run never threw a burst of debris.
TEST(UnwatchedRun, APlayersMatchEndsTheSameWithoutThePresentation) {
    test::TempDataDir dir;
    const std::string script = std::string(TILTYARD_SOURCE_DIR) + "/tests/app/data/arena_match.json";
    const char* outcomeFields[] = {"leaderboard", "knockOuts", "killsCount",       "gameState", "destructObjectCount",
                                   "sounds",      "timerText", "needScoresForWin", "frame",     "riders"};
    // Each seed is played twice with the same taps, so the bots' draws vary between seeds but not
    // within a pair.
    for (std::uint64_t seed : {1, 2, 3, 5, 8}) {
        const Outcome watched = PlayArena(dir, seed, script, true);
        const Outcome unwatched = PlayArena(dir, seed, script, false);
        for (const char* field : outcomeFields) {
            // Stops at a field the report lacks, as reading an absent key of a const json is
            // undefined.
            ASSERT_TRUE(watched.report.contains(field)) << field;
            EXPECT_EQ(watched.report[field], unwatched.report[field]) << "seed " << seed << ", " << field;
        }
        // The watched run has to show debris, or its absence from the unwatched run would prove
        // nothing.
        EXPECT_TRUE(watched.debrisShown) << seed;
        EXPECT_FALSE(unwatched.debrisShown) << seed;
    }
}
