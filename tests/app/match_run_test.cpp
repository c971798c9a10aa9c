// Whole arena matches through the headless runner: the player's strike from a script, and long
// seeded matches checked after every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/SceneBorders.h"
#include "arena/Scores.h"
#include "content/ArenaHud.h"
#include "engine/Time.h"
#include "engine/ui/Overlay.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using namespace tiltyard::app;

namespace {
using GameState = PlayerController::GameState;

// Scene "2" is the arena. The input script, the bots-only switch and the summary switch keep their
// defaults here, so a test that needs them sets them on the result before Start.
Options ArenaRun(const test::TempDataDir& dir, std::uint64_t seed, double seconds) {
    Options o;
    o.headless = true;
    o.scene = "2";
    o.seed = seed;
    o.seconds = seconds;
    o.dataDir = dir.path.string();
    return o;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed on. The file name is fixed, so a second script in the same directory
// replaces the first.
std::string WriteScript(const test::TempDataDir& dir, const std::string& json) {
    const std::string file = dir.File("script.json");
    std::ofstream(file) << json;
    return file;
}

// Distances in these tests run between mounts, not rider objects. A rider without a mount counts
// as standing at the origin.
Vec3 MountOf(const EnemyMain& rider) { return rider.chicken ? rider.chicken->transform().Position() : Vec3{}; }

// The slot must hold a rider; a number outside the list throws.
EnemyMain& Rider(int slot) { return *EnemysList::Instance()->enemyMainList.at(static_cast<std::size_t>(slot)).Get(); }

// The nearest bot that is up, as the aim line would pick it.
EnemyMain* NearestBot(const EnemyMain& player) {
    // Stays null when no other rider is up. The strict comparison keeps the earlier slot when two
    // bots are equally far.
    EnemyMain* best = nullptr;
    for (const auto& ref : EnemysList::Instance()->enemyMainList) {
        EnemyMain* r = ref.Get();
        if (!r || r == &player || !r->aLive) continue;
        if (!best || Distance(MountOf(*r), MountOf(player)) < Distance(MountOf(*best), MountOf(player))) best = r;
    }
    return best;
}
}  // namespace

// With seed 1 a bot rides toward the centre; the player heads for it, holding the finger down,
// and lifts it once the bot is in range.
TEST(MatchRun, HoldAndReleaseNearABotDashesAtIt) {
    test::TempDataDir dir;
    GameSettings().SetString("PlayerName", "Ada");
    Options o = ArenaRun(dir, 1, 4);
    // The stick is pushed almost fully, sqrt(0.91² + 0.41²) being about 0.998, to the right and a
    // little forward. At 2.0 the stick is let go and the finger lifted in the same instant, so
    // whatever moves the mount afterwards is not steering.
    o.inputFile = WriteScript(dir, R"([
        {"t":1.0,"pointer":"down","x":540,"y":600},
        {"t":1.0,"joystick":[0.91,0.41]},
        {"t":2.0,"joystick":null},
        {"t":2.0,"pointer":"up","x":540,"y":600}])");
    HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;
    EXPECT_EQ(Rider(0).nameText->text, "Ada");

    while (Time().time + kHeadlessFrameDelta < 2.0 - 1e-6) session.Frame();
    // The loop stops one frame short of 2.0, at about 1.983 with 60 frames a second, so the
    // release has not been played yet. The 1e-6 keeps rounding in the summed frame times from
    // letting one more frame through.
    EnemyMain& player = Rider(0);
    EnemyMain* bot = NearestBot(player);
    ASSERT_NE(bot, nullptr);
    // Both positions are copies. The bot rides on during the dash, and the strike is measured
    // against the place where it stood, not where it gets to.
    const Vec3 aimedAt = MountOf(*bot);
    const Vec3 released = MountOf(player);
    ASSERT_LE(Distance(released, aimedAt), player.distanceTargeting) << "the script brings the player within range";
    // These assertions check the setup: if the seed or the script no longer brings a bot into
    // range, the test stops here instead of blaming the strike.
    ASSERT_TRUE(player.canAttack);

    // Both values gather over the whole second. The lance may be live for only some of the frames
    // and the mount may run on past the spot, so a look at the last frame alone could miss either.
    bool lanceLive = false;
    float closest = Distance(released, aimedAt);
    for (int f = 0; f < 60; ++f) {  // one second after the release
        session.Frame();
        lanceLive = lanceLive || (player.sword && player.sword->enabled());
        closest = std::min(closest, Distance(MountOf(player), aimedAt));
    }
    EXPECT_TRUE(lanceLive) << "the strike opens the lance window";
    EXPECT_LT(closest, 0.5f) << "the mount runs to where the bot stood at the release, without a finger on the screen";
    // Demands real movement: a player who already stood beside the bot at the release would
    // satisfy the closeness check without any dash.
    EXPECT_GT(Distance(MountOf(player), released), 2.0f);
}

// The same ride from the keyboard in a script: a steering key puts the keyboard's finger down
// and steers, space lifts it, which strikes, as the window's keys do.
TEST(MatchRun, ScriptedKeysSteerAndStrikeAsTheWindowsKeysDo) {
    test::TempDataDir dir;
    Options o = ArenaRun(dir, 1, 4);
    // Both steering keys go up before space goes down, all at 2.0, so no direction is held when
    // the strike begins.
    o.inputFile = WriteScript(dir, R"([
        {"t":1.0,"key":"d","down":true},
        {"t":1.0,"key":"w","down":true},
        {"t":2.0,"key":"d","down":false},
        {"t":2.0,"key":"w","down":false},
        {"t":2.0,"key":"space","down":true},
        {"t":2.1,"key":"space","down":false}])");
    HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;
    while (Time().time + kHeadlessFrameDelta < 1.0 - 1e-6) session.Frame();
    // Taken on the last frame before the keys go down at 1.0, so the difference from the release
    // position comes from one second of steering.
    const Vec3 start = MountOf(Rider(0));
    while (Time().time + kHeadlessFrameDelta < 2.0 - 1e-6) session.Frame();
    EnemyMain& player = Rider(0);
    const Vec3 released = MountOf(player);
    EXPECT_GT(Distance(start, released), 1.0f) << "the keys steered the rider";
    // The axes are checked one by one, because the total distance alone would also pass if a key
    // steered the wrong way.
    EXPECT_GT(released.x - start.x, 0.3f) << "to the right";
    EXPECT_GT(released.z - start.z, 0.3f) << "and forward";
    ASSERT_TRUE(player.canAttack) << "a bot is in range for the strike";
    bool lanceLive = false;
    for (int f = 0; f < 60; ++f) {
        session.Frame();
        lanceLive = lanceLive || (player.sword && player.sword->enabled());
    }
    EXPECT_TRUE(lanceLive) << "space struck";
}

namespace {
// Checks what must hold after every frame of a match and counts what happened.
struct MatchWatch {
    std::size_t riders = 0;
    int propsAtStart = 0;
    // Raw pointers gathered once in Begin and read after every frame, so the chest objects must
    // live as long as the watch. A chest that has been taken is recognised by being inactive.
    std::vector<SceneObject*> chests;
    // A null rider means the slot is up; otherwise this holds who is down and the time of the
    // frame that first showed it.
    struct Down {
        const EnemyMain* rider = nullptr;
        double since = 0;
    };
    std::vector<Down> down;
    int knockOuts = 0;
    int revives = 0;

    // Call after Start and before the first frame: the prop count and the chests are the baseline
    // for PointsPaid, and anything broken earlier would go uncounted.
    void Begin() {
        EnemysList& roster = *EnemysList::Instance();
        riders = roster.enemyMainList.size();
        propsAtStart = Scores::Instance()->destructObjectCount;
        roster.GetScene().FindAllWithTag("DestructChest", chests);
        down.assign(riders, {});
    }

    // Works out the points from the arena instead of the riders: one for each prop gone from the
    // count, ten for each inactive chest. Five props and two chests make 5 + 20 = 25.
    int PointsPaid() const {
        int paid = propsAtStart - Scores::Instance()->destructObjectCount;
        for (const SceneObject* chest : chests) paid += chest->activeSelf() ? 0 : 10;
        return paid;
    }

    // A failed ASSERT leaves only this method, so the caller has to look for a fatal failure after
    // each call.
    void AfterFrame(HeadlessSession& session) {
        const double now = Time().time;
        EnemysList& roster = *EnemysList::Instance();
        PlayerController& pc = *PlayerController::Instance();
        SceneBorders& borders = *SceneBorders::Instance();
        constexpr float kDashTolerance = 1.0f;
        // A dash may carry a mount slightly over the border, hence one unit of tolerance on each
        // side. Only x and z are compared, and only for riders who are up.
        const Vec3 lo = borders.Min() - Vec3::One() * kDashTolerance, hi = borders.Max() + Vec3::One() * kDashTolerance;
        // Falls are noticed at frame ends, so the respawn time is allowed one extra frame plus a
        // little for rounding. A timer of 3 s would give a limit of about 3.0168 s.
        const double replaceWithin = roster.enemyRespawnTimer + kHeadlessFrameDelta + 1e-4;

        ASSERT_EQ(roster.enemyMainList.size(), riders);
        int sum = 0;
        for (std::size_t slot = 0; slot < riders; ++slot) {
            const EnemyMain* r = roster.enemyMainList[slot].Get();
            ASSERT_NE(r, nullptr) << "slot " << slot << " at " << now;
            ASSERT_EQ(r->index, static_cast<int>(slot));
            const Vec3 p = MountOf(*r);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "slot " << slot << " at " << now;
            // Riders who are down are summed too. The points paid do not shrink when a rider
            // falls, so a score has to survive the fall and the replacement.
            sum += r->scores;
            if (r->aLive) {
                ASSERT_TRUE(p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z)
                    << "slot " << slot << " at (" << p.x << ", " << p.z << ") at " << now;
            }
            Down& d = down[slot];
            // Counts a fall once: on later frames the same rider is already noted and keeps its
            // first time. Being up again clears the entry, so another fall of the same rider
            // counts anew.
            if (!r->aLive && d.rider != r) {
                d = {r, now};
                ++knockOuts;
            } else if (r->aLive) {
                d = {};
            }
            // Nobody is revived into a finished match, so a player down at the end stays down.
            const bool waitsForever = r->isThisPlayer && pc.gameState == GameState::Win;
            if (d.rider && !waitsForever) {
                ASSERT_LE(now - d.since, replaceWithin) << "slot " << slot << " not replaced";
            }
        }
        ASSERT_EQ(sum, PointsPaid()) << "points come only from props and chests, at " << now;

        // The player presses the revive button as soon as it shows.
        if (pc.revive && pc.revive->activeSelf()) {
            // Pressed after the checks, so its effect is first judged on the next frame.
            ASSERT_TRUE(ClickButton(*session.runtime.ActiveScene(), content::kReviveButton));
            ++revives;
        }
    }

    void End() const {
        EnemysList& roster = *EnemysList::Instance();
        PlayerController& pc = *PlayerController::Instance();
        Scores& board = *Scores::Instance();
        EXPECT_EQ(pc.gameState, GameState::Win);
        EXPECT_EQ(board.timerText->text, "00:00");
        // On equal scores the lower slot wins: with slots 2 and 5 both at 40 it is slot 2, and the
        // pop-up has to name the same rider.
        const EnemyMain* winner = nullptr;
        for (const auto& ref : roster.enemyMainList)
            if (!winner || ref->scores > winner->scores) winner = ref.Get();
        ASSERT_TRUE(pc.winPopup->activeSelf());
        EXPECT_EQ(pc.text->text, winner->nameText->text);

        // The largest value lets the first row pass whatever its score; equal neighbours are
        // allowed.
        int previous = INT32_MAX;
        for (const auto& row : board.scores) {
            const std::string& text = row->text;
            // Searching from the end copes with a name that itself contains the separator. In "Ada
            // : 12" it is found at 3, and the score starts three characters later, at 6.
            const auto colon = text.rfind(" : ");
            ASSERT_NE(colon, std::string::npos) << text;
            const int score = std::stoi(text.substr(colon + 3));
            EXPECT_LE(score, previous) << "sorted by score, top first";
            previous = score;
        }
        // Without a single fall the comparison below would hold as 0 == 0 and prove nothing.
        EXPECT_GT(knockOuts, 0);
        EXPECT_EQ(board.TheMatch()->KnockOuts(), knockOuts) << "one knock-out scored per rider brought down";
    }
};

std::string ReadAll(std::FILE* file) {
    // Writing left the position at the end, and C requires a repositioning between writing to a
    // stream and reading from it.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

// The account of a bots-only match: every rider, knock-outs by name, standings, the winner.
void ExpectSummaryOfBotsOnlyMatch(const std::string& text, const std::string& winner) {
    EXPECT_NE(text.find("10 riders"), std::string::npos) << text;
    EXPECT_EQ(text.find("(you)"), std::string::npos) << "bots only: nobody is the player";
    EXPECT_NE(text.find(" knocked out "), std::string::npos);
    for (const char* stamp : {"[00:30.0] Leaderboard", "[01:00.0] Leaderboard", "[01:30.0] Leaderboard", "[02:00.0] Leaderboard"})
        EXPECT_NE(text.find(stamp), std::string::npos) << stamp;
    // The trailing " with " closes the name, so a winner whose name merely begins with the
    // expected one does not match.
    EXPECT_NE(text.find("Winner: " + winner + " with "), std::string::npos) << text;
    EXPECT_NE(text.find("Final leaderboard"), std::string::npos);
}

// A player who keeps steering this way and that and lifts the finger now and then.
std::string WanderingPlayerScript(double seconds) {
    std::ostringstream s;
    s << "[";
    // A fixed start value and unsigned wrap-around give the same script on every run, so a failure
    // can be repeated.
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xffff) / 65535.0;
    };
    // The finger is held for 0.4 to 1.4 s and strokes start 1.6 s apart, so at least 0.2 s lies
    // between a release and the next touch and the events stay in time order. For 125 s this makes
    // 78 strokes, the last at 123.7.
    for (double t = 0.5; t < seconds; t += 1.6) {
        const double angle = next() * 6.2831853;
        const double hold = 0.4 + next();
        if (t > 0.5) s << ",";
        s << R"({"t":)" << t << R"(,"pointer":"down","x":540,"y":600},)"
          << R"({"t":)" << t << R"(,"joystick":[)" << std::cos(angle) << "," << std::sin(angle) << "]},"
          << R"({"t":)" << t + hold << R"(,"joystick":null},)"
          << R"({"t":)" << t + hold << R"(,"pointer":"up","x":540,"y":600})";
    }
    s << "]";
    return s.str();
}
}  // namespace

TEST(MatchRun, FullMatchesKeepTheirInvariantsEveryFrame) {
    struct Case {
        const char* what;
        std::uint64_t seed;
        bool botsOnly;
    };
    for (const Case c : {Case{"bots only", 3, true}, Case{"scripted player", 1, false}}) {
        SCOPED_TRACE(c.what);
        test::TempDataDir dir;
        // Runs a little past the two-minute mark, so that End finds the match finished.
        Options o = ArenaRun(dir, c.seed, 125);
        o.botsOnly = c.botsOnly;
        o.summary = c.botsOnly;
        if (!c.botsOnly) o.inputFile = WriteScript(dir, WanderingPlayerScript(125));
        // Declared before the session, so it is closed only after the session that writes to it
        // has been destroyed.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> summary(std::tmpfile(), &std::fclose);
        ASSERT_NE(summary, nullptr);
        HeadlessSession session;
        std::string error;
        ASSERT_TRUE(session.Start(o, error, summary.get())) << error;
        EXPECT_EQ(Rider(0).isThisPlayer, !c.botsOnly);
        MatchWatch watch;
        watch.Begin();
        for (long f = 0; f < session.FramesToRun(); ++f) {
            session.Frame();
            watch.AfterFrame(session);
            // Stops at the first broken rule instead of repeating the failure for thousands of
            // frames; the second case is skipped as well.
            if (::testing::Test::HasFatalFailure()) return;
        }
        watch.End();
        session.Finish();
        // Read only after Finish. End has already compared this name with the top scorer found in
        // the roster.
        if (c.botsOnly) ExpectSummaryOfBotsOnlyMatch(ReadAll(summary.get()), PlayerController::Instance()->text->text);
        if (!c.botsOnly) {
            EXPECT_GT(watch.revives, 0) << "the scripted player is knocked out and rides again";
        }
    }
}
