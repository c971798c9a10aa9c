// What a headless match lets be heard: the report's `sounds` list the cues at the frames the
// game does the things they stand for.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/Report.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "support/log_lines.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;

namespace {
// The fixed seed makes the ride and the bots repeat from run to run, which the tests need to
// expect cues at set times. The data directory lies inside `dir`, so `dir` has to outlive the run
// made from these options.
Options HeadlessRun(const test::TempDataDir& dir, std::string scene, double seconds) {
    Options o;
    o.headless = true;
    o.scene = std::move(scene);
    o.seed = 1;
    o.seconds = seconds;
    o.dataDir = dir.path.string();
    return o;
}

// With seed 1 the player rides at a bot from 1 s and lifts the finger at 2 s, in range.
std::string StrikeScript(const test::TempDataDir& dir) {
    const std::string file = dir.File("strike.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a session opens it.
    std::ofstream(file) << R"([
        {"t":1.0,"pointer":"down","x":540,"y":600},
        {"t":1.0,"joystick":[0.91,0.41]},
        {"t":2.0,"joystick":null},
        {"t":2.0,"pointer":"up","x":540,"y":600}])";
    return file;
}

// The player is taken to be entry 0 of the list; at() throws if the list is still empty. The tests
// look it up again after a frame instead of keeping the reference.
EnemyMain& Player() { return *EnemysList::Instance()->enemyMainList.at(0).Get(); }

// The cues logged since `from`, one frame at a time.
struct CueWatch {
    // An index into the log, not a frame number: it holds as long as records are appended and none
    // are removed.
    std::size_t seen = 0;
    // Copies the records from `seen` to the end, then moves `seen` there. With 3 seen and 5 logged
    // it returns records 3 and 4, and the next call starts at 5. The copy stays valid if the log
    // grows later.
    std::vector<CueRecord> Fresh() {
        const auto& all = Audio().Records();
        std::vector<CueRecord> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }
};
}  // namespace

// Steps the session frame by frame and compares the state just before and just after a frame with
// the cues that frame logged. This ties a cue to the exact frame of its cause, which the finished
// report alone could not show.
TEST(SoundCues, AScriptedStrikeIsHeardAtTheDashAndTheHitAtTheKnockOut) {
    test::TempDataDir dir;
    Options o = HeadlessRun(dir, "2", 3);
    o.inputFile = StrikeScript(dir);
    HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;

    CueWatch watch;
    // -1 stands for not heard yet. It also makes the time checks after the loop fail if a cue
    // never comes.
    double strikeAt = -1, hitAt = -1;
    bool swordWasLive = false;
    int knockOutsBefore = 0;
    for (long f = 0; f < session.FramesToRun(); ++f) {
        knockOutsBefore = Scores::Instance()->TheMatch()->KnockOuts();
        session.Frame();
        EnemyMain& player = Player();
        // The sword may be absent, so the pointer is tested before its enabled flag is read.
        const bool swordLive = player.sword && player.sword->enabled();
        for (const CueRecord& cue : watch.Fresh()) {
            const Vec3 mount = player.chicken->transform().Position();
            // Bots log strikes too, so a strike counts as the player's if it sounds within half a
            // unit of the player's mount.
            if (cue.name == "strike" && Distance(cue.position, mount) < 0.5f) {
                EXPECT_TRUE(swordLive && !swordWasLive) << "the player's swing is heard as the lance window opens, at " << cue.time;
                if (strikeAt < 0) strikeAt = cue.time;
            }
            // A hit is considered once the player's strike has been heard, and the first one
            // within 6 units is kept. The wider radius leaves room for the distance between the
            // mount and the place of the hit.
            if (cue.name == "hit" && strikeAt >= 0 && hitAt < 0 && Distance(cue.position, mount) < 6) {
                hitAt = cue.time;
                EXPECT_EQ(Scores::Instance()->TheMatch()->KnockOuts(), knockOutsBefore + 1) << "the hit is heard in the frame of the knock-out";
            }
        }
        // Updated after the cue loop, so that inside the loop it still holds the previous frame's
        // state. Moved before the loop, it would equal `swordLive` and the opening of the window
        // would never be seen.
        swordWasLive = swordLive;
    }
    EXPECT_NEAR(strikeAt, 2.0, 0.05) << "the finger lifts at 2 s";
    ASSERT_GT(hitAt, strikeAt);
    EXPECT_LT(hitAt, strikeAt + 0.7) << "the lance connects within its window";

    // The report lists them the same way.
    const nlohmann::json report = BuildReport(session.runtime, o);
    ASSERT_TRUE(report["sounds"].is_array());
    bool strikeListed = false, hitListed = false;
    for (const auto& s : report["sounds"]) {
        ASSERT_TRUE(s["time"].is_number() && s["cue"].is_string()) << s.dump();
        // The times are compared exactly, so the report has to carry the record's time unrounded.
        // A strike must also list three coordinates.
        if (s["cue"] == "strike" && s["time"] == strikeAt) strikeListed = s["position"].size() == 3;
        if (s["cue"] == "hit" && s["time"] == hitAt) hitListed = true;
    }
    EXPECT_TRUE(strikeListed);
    EXPECT_TRUE(hitListed);
}

// A whole seeded match: every smash, chest and knock-out cue belongs to a change on the
// scoreboard in the same frame, the last five seconds tick once each, and the fanfare sounds
// as the match is won.
TEST(SoundCues, AMatchIsHeardAsTheScoreboardSeesIt) {
    test::TempDataDir dir;
    const Options o = HeadlessRun(dir, "2", 121);
    HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;

    CueWatch watch;
    // Drops the cues logged while the session started, since they would otherwise be counted
    // against the first frame's scoreboard changes.
    watch.Fresh();
    std::vector<std::string> ticksShown;
    int fanfares = 0, smashes = 0, knockOutCues = 0;
    for (long f = 0; f < session.FramesToRun(); ++f) {
        Scores& board = *Scores::Instance();
        // This count falls as props break, so before minus after is the number smashed: 12 before
        // and 10 after call for two smash cues in that frame.
        const int propsBefore = board.destructObjectCount;
        const int knockOutsBefore = board.TheMatch()->KnockOuts();
        const PlayerController::GameState stateBefore = PlayerController::Instance()->gameState;
        session.Frame();
        int frameSmashes = 0, frameKnockOuts = 0;
        for (const CueRecord& cue : watch.Fresh()) {
            // The timer is read after the frame, so this is the text on show when the tick sounds.
            // Two ticks in one second would add the same text twice and fail the comparison below.
            if (cue.name == "tick") ticksShown.push_back(board.timerText->text);
            if (cue.name == "smash") ++frameSmashes;
            if (cue.name == "knockout") ++frameKnockOuts;
            if (cue.name == "fanfare") {
                ++fanfares;
                EXPECT_NE(stateBefore, PlayerController::GameState::Win);
                EXPECT_EQ(PlayerController::Instance()->gameState, PlayerController::GameState::Win);
                EXPECT_EQ(board.timerText->text, "00:00");
            }
        }
        // Equality catches both a smash without its cue and a cue without a smash.
        EXPECT_EQ(frameSmashes, propsBefore - board.destructObjectCount) << "at " << Time().time;
        EXPECT_EQ(frameKnockOuts, board.TheMatch()->KnockOuts() - knockOutsBefore) << "at " << Time().time;
        smashes += frameSmashes;
        knockOutCues += frameKnockOuts;
    }
    EXPECT_EQ(ticksShown, (std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01"}));
    EXPECT_EQ(fanfares, 1);
    // The frame checks also hold when nothing happens, as 0 equals 0; these totals make sure the
    // match had something to compare.
    EXPECT_GT(smashes, 0);
    EXPECT_GT(knockOutCues, 0);
}

// Through the real program: a scripted click on the start scene's switch is heard as a button
// press, and the stored switch is off for the next launch.
TEST(SoundCues, AScriptedClickOnTheSoundSwitchIsHeardAndStoredOff) {
    test::TempDataDir dir;
    Options o = HeadlessRun(dir, "0", 1);
    o.inputFile = dir.File("click.json");
    o.reportFile = dir.File("report.json");
    std::ofstream(o.inputFile) << R"([{"t":0.5,"click":"SoundToggle"}])";
    ASSERT_EQ(RunHeadless(o), 0);
    std::ifstream in(o.reportFile);
    // With exceptions turned off, unreadable text gives a discarded value, which the is_object
    // check below turns into a plain test failure.
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(report.is_object());
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetInt("Sound"), 0);
    EXPECT_FALSE(GameSettings().Has("Music")) << "the other switch is left alone";
    bool pressed = false;
    for (const auto& s : report["sounds"])
        if (s["cue"] == "button") pressed = std::abs(s["time"].get<double>() - 0.5) < 0.05 && !s.contains("position");
    EXPECT_TRUE(pressed) << report["sounds"].dump();
    // Searching backwards from position 0 can match at the start of the line alone, so a result of
    // 0 means the line begins with the prefix.
    for (const auto& line : report["log"])
        EXPECT_NE(line.get<std::string>().rfind("Audio:", 0), 0u) << "a headless run opens no sound device: " << line;
}

TEST(SoundCues, ACueTheSoundSheetLacksIsLoggedInAHeadlessRunToo) {
    test::TempDataDir dir;
    Options o = HeadlessRun(dir, "2", 6);
    o.inputFile = StrikeScript(dir);
    HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;
    for (long f = 0; f < session.FramesToRun(); ++f) session.Frame();
    EXPECT_FALSE(test::Logged("no sound for the cue")) << "every cue a match asks for is on the sheet";
    struct Case {
        const char* cue;
        bool reported;
    };
    // The near misses show that a name must match in full and in case: "fanfar" is not completed
    // to "fanfare", and "Smash" is not taken for "smash".
    for (const Case c : {Case{"fanfare", false}, Case{"fanfar", true}, Case{"Smash", true}}) {
        Audio().Play2D(c.cue);
        session.Frame();
        // The closing quote is part of the text searched for, so a line about 'fanfare' could not
        // pass for one about 'fanfar'.
        EXPECT_EQ(test::Logged(std::string("no sound for the cue '") + c.cue + "'"), c.reported) << c.cue;
    }
    session.Finish();
}
