// A designer's tuning file changes the arena it names and nothing else; a refused file changes
// nothing at all.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "content/ArenaScene.h"
#include "content/ArenaTuningFile.h"
#include "core/Random.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using nlohmann::json;

TEST(ArenaTuningFile, TheTunedValuesShapeTheArena) {
    test::TempDataDir dir;
    const std::string file = dir.File("tuning.json");
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the session reads it.
    std::ofstream(file) << R"({"enemysCount": 3, "propCount": 12, "timer": 4, "botSpeed": 3.5, "botDistanceTargeting": 6,
                               "playerSpeed": 9, "enemyRespawnTimer": 0.5, "playerReviveTimer": 0.25, "killTimer": 4})";
    app::Options o;
    o.headless = true;
    o.scene = "2";
    // Half a second longer than the tuned timer of 4, so the countdown runs out within the frames
    // played below.
    o.seconds = 4.5;
    o.tuningFile = file;
    o.dataDir = dir.path.string();
    app::HeadlessSession session;
    std::string error;
    ASSERT_TRUE(session.Start(o, error)) << error;
    const auto& riders = EnemysList::Instance()->enemyMainList;
    // Three bots and the player make four. The player is first, so riders[0] takes playerSpeed and
    // riders[1] the bots' values.
    ASSERT_EQ(riders.size(), 4u);
    EXPECT_FLOAT_EQ(riders[0]->speed, 9);
    EXPECT_FLOAT_EQ(riders[1]->speed, 3.5f);
    EXPECT_FLOAT_EQ(riders[1]->distanceTargeting, 6);
    EXPECT_FLOAT_EQ(EnemysList::Instance()->enemyRespawnTimer, 0.5f);
    EXPECT_FLOAT_EQ(PlayerController::Instance()->playerReviveTimer, 0.25f);
    EXPECT_EQ(Scores::Instance()->destructObjectCount, 12);
    EXPECT_EQ(Scores::Instance()->scores.size(), 4u) << "one leaderboard row per rider";
    EXPECT_FLOAT_EQ(Scores::Instance()->killTimer, 4);
    for (long f = 0; f < session.FramesToRun(); ++f) session.Frame();
    EXPECT_EQ(PlayerController::Instance()->gameState, PlayerController::GameState::Win) << "the four-second countdown ended it";
    session.Finish();
    // The accepted tuning outlives the session, so it is cleared or the next test's arena would be
    // built with it.
    content::ClearArenaTuning();
}

// Rewards and the bots' habits reach the match's rules; left out, the arena keeps its own.
TEST(ArenaTuningFile, RewardsAndBotHabitsReachTheMatchRules) {
    struct Case {
        json tuning;
        MatchRules expected;
    };
    // Starts from the arena's own rules and changes just the tuned fields, so this is the arena
    // with the second case's file applied.
    MatchRules tuned = MatchRules::Arena();
    tuned.propPoints = 3;
    tuned.chestPoints = 0;
    // The file gives the share as 0.5 while the rules hold a whole-number fraction, here 500 over
    // 1000.
    tuned.knockOutShareNum = 500;
    tuned.knockOutShareDen = 1000;
    tuned.strikeCycleLow = 0.5f;
    tuned.strikeCycleHigh = 0.5f;
    tuned.botTarget = MatchRules::BotTarget::PropsFirst;
    tuned.botChaseRange = 12;
    // The empty object is the control: a file that names nothing must leave each of these rules at
    // the arena's value. In the second, botTarget 2 stands for PropsFirst, and equal cycle ends of
    // 0.5 are a valid range.
    const Case cases[] = {
        {json::object(), MatchRules::Arena()},
        {{{"propPoints", 3}, {"chestPoints", 0}, {"knockOutShare", 0.5}, {"botStrikeCycleMin", 0.5}, {"botStrikeCycleMax", 0.5},
          {"botTarget", 2}, {"botChaseRange", 12}},
         tuned},
    };
    for (const Case& c : cases) {
        std::string error;
        test::TempDataDir dir;
        const std::string file = dir.File("tuning.json");
        std::ofstream(file) << c.tuning.dump();
        app::Options o;
        o.headless = true;
        o.scene = "2";
        o.seconds = 0.1;
        o.tuningFile = file;
        o.dataDir = dir.path.string();
        app::HeadlessSession session;
        ASSERT_TRUE(session.Start(o, error)) << error;
        // One frame is enough, as the rules are in place from the start and no play is needed to
        // read them.
        session.Frame();
        const MatchRules& r = Match::CurrentRules();
        EXPECT_EQ(r.propPoints, c.expected.propPoints) << c.tuning;
        EXPECT_EQ(r.chestPoints, c.expected.chestPoints) << c.tuning;
        // Compares the two fractions by cross-multiplying, so 1/2 and 500/1000 count as the same
        // share and nothing is lost to division.
        EXPECT_EQ(r.knockOutShareNum * c.expected.knockOutShareDen, c.expected.knockOutShareNum * r.knockOutShareDen) << c.tuning;
        EXPECT_FLOAT_EQ(r.strikeCycleLow, c.expected.strikeCycleLow) << c.tuning;
        EXPECT_FLOAT_EQ(r.strikeCycleHigh, c.expected.strikeCycleHigh) << c.tuning;
        EXPECT_EQ(r.botTarget, c.expected.botTarget) << c.tuning;
        EXPECT_FLOAT_EQ(r.botChaseRange, c.expected.botChaseRange) << c.tuning;
        session.Finish();
        content::ClearArenaTuning();
    }
}

TEST(ArenaTuningFile, AStrikeCycleLowAboveItsHighIsRefused) {
    std::string error;
    // A value left out of the file is taken from the arena's defaults before the range is checked,
    // so a low of 4 alone is compared with the default high of 3 and refused.
    EXPECT_FALSE(content::UseArenaTuning(json{{"botStrikeCycleMin", 4}}, error)) << "above the arena's own high end of 3";
    EXPECT_NE(error.find("make no range"), std::string::npos) << error;
    // The same low passes once the high is raised with it: 4 to 4 is an empty span but still a
    // range.
    EXPECT_TRUE(content::UseArenaTuning(json{{"botStrikeCycleMin", 4}, {"botStrikeCycleMax", 4}}, error)) << error;
    // One past the last target kind; 2 is accepted in the test above.
    EXPECT_FALSE(content::UseArenaTuning(json{{"botTarget", 3}}, error));
    content::ClearArenaTuning();
}

TEST(ArenaTuningFile, ARefusedFileKeepsTheValuesAcceptedBefore) {
    std::string error;
    ASSERT_TRUE(content::UseArenaTuning(json{{"propCount", 7}}, error)) << error;
    // A propCount of 8 would be fine alone, but the bad timer refuses the whole file. Taking
    // values one by one would leave 8 behind.
    EXPECT_FALSE(content::UseArenaTuning(json{{"propCount", 8}, {"timer", 0}}, error));
    EXPECT_NE(error.find("'timer' is 0"), std::string::npos) << error;
    // Still exactly the earlier file, with neither the 8 nor a timer entry mixed in.
    EXPECT_EQ(content::ArenaTuningValues(), json({{"propCount", 7}}));
    content::ArenaTuning tuning = content::ArenaDefaults();
    // Applying writes only the values the file names: propCount becomes 7 and the timer keeps its
    // default.
    content::ApplyArenaTuning(tuning);
    EXPECT_EQ(tuning.propCount, 7);
    EXPECT_EQ(tuning.timer, content::ArenaDefaults().timer);
    content::ClearArenaTuning();
    // Null means no tuning at all, which is different from an accepted file without entries.
    EXPECT_TRUE(content::ArenaTuningValues().is_null());
}

// The deal draws from a stream of its own: the match's shared random source is where it was, and
// the same seed deals the same breeds again.
TEST(ArenaTuningFile, BreedsAreDealtBySeedAloneAndTakeNoSharedDraw) {
    Random::Seed(5);
    // Notes the first number that seed 5 gives, then seeds again. If dealing took even one number
    // from the shared source, the draw after it would be the second number and would not match.
    const std::uint64_t untouched = Random::Next();
    Random::Seed(5);
    content::ArenaTuning first = content::ArenaDefaults(), again = content::ArenaDefaults(), other = content::ArenaDefaults();
    content::DealBreeds(first, 5);
    EXPECT_EQ(Random::Next(), untouched);
    // By now the shared source has moved on by a draw, so an equal deal shows that the seed
    // argument alone decides it.
    content::DealBreeds(again, 5);
    content::DealBreeds(other, 6);
    const content::ArenaTuning defaults = content::ArenaDefaults();
    bool differs = false, moved = false;
    for (std::size_t i = 0; i < defaults.bots.size(); ++i) {
        EXPECT_EQ(first.bots[i].breed, again.bots[i].breed) << "slot " << i + 1;
        EXPECT_EQ(first.bots[i].name, defaults.bots[i].name) << "names stay with their slots";
        // Some slots may get the same breed by chance, so one differing slot is enough for either
        // flag.
        differs |= first.bots[i].breed != other.bots[i].breed;
        moved |= first.bots[i].breed != defaults.bots[i].breed;
    }
    EXPECT_TRUE(differs) << "seeds 5 and 6 deal alike";
    EXPECT_TRUE(moved) << "seed 5 kept every breed in place";
}
