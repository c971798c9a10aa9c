/*
 * Checks the arithmetic behind a player's progress: levels, places, records, daily results and
 * goals, and the dates and seeds they hang on. Match figures are counted into a PlayerRecords
 * value, which carries totals and bests from one call to the next, so the order of calls within a
 * test matters. The stored form of those records is checked for shape and for values that could
 * not occur together. Most of the tests work on plain values, with no scene or runtime.
 */
#include <gtest/gtest.h>

#include "hud/DailyChallenge.h"
#include "hud/DailyGoals.h"
#include "hud/PlayerLooks.h"
#include "hud/PlayerRecords.h"
#include "hud/ResultsTracker.h"

using namespace tiltyard;

TEST(PlayerRecords, LevelsFollowFiftyTimesTheSquare) {
    // Level n starts at 50 * (n - 1) squared: 450 is 50 * 9, so level 4 begins there and needs 350
    // more to reach 800. Negative experience reads as 0.
    const struct {
        int xp, level, into, needed;
    } cases[] = {{0, 1, 0, 50},    {49, 1, 49, 50},   {50, 2, 0, 150},  {199, 2, 149, 150},
                 {200, 3, 0, 250}, {450, 4, 0, 350},  {-5, 1, 0, 50}};
    for (const auto& c : cases) {
        const LevelProgress p = LevelFor(c.xp);
        EXPECT_EQ(p.level, c.level) << c.xp;
        EXPECT_EQ(p.into, c.into) << c.xp;
        EXPECT_EQ(p.needed, c.needed) << c.xp;
    }
}

TEST(PlayerRecords, ExperienceCountsPlacePointsAndKnockOuts) {
    MatchFigures m;
    m.riders = 10;
    m.rank = 10;
    EXPECT_EQ(MatchExperience(m), 10) << "last place still rode";
    m.rank = 1;
    m.knockOuts = 3;
    m.points = 129;
    // 10 for riding, 45 for the nine riders behind at 5 each, 15 for three knock-outs at 5 each,
    // and 12 for 129 points at one for ten, rounded down.
    EXPECT_EQ(MatchExperience(m), 10 + 45 + 15 + 12);
}

TEST(PlayerRecords, RidersLevelOnPointsShareAPlace) {
    // The rank is one more than the number of higher scores, and tied counts the others on the
    // same score. In the third row three riders are ahead, giving 4, and six others share the 0.
    // An index past the board gives rank 0.
    const struct {
        std::vector<int> scores;
        std::size_t player;
        int rank, tied;
        const char* text;
    } cases[] = {
        {{40, 12, 7}, 0, 1, 0, "1st"},
        {{12, 40, 12, 3}, 0, 2, 1, "=2nd"},
        {{0, 90, 2, 2, 0, 0, 0, 0, 0, 0}, 0, 4, 6, "=4th"},  // idle beside eight riders on nothing
        {{5, 9, 9, 9}, 0, 4, 0, "4th"},
        {{3}, 0, 1, 0, "1st"},
        {{3, 4}, 7, 0, 0, ""},  // no player on the board
    };
    for (const auto& c : cases) {
        const BoardPlace p = PlaceOf(c.scores, c.player);
        EXPECT_EQ(p.rank, c.rank) << c.text;
        EXPECT_EQ(p.tied, c.tied) << c.text;
        // Rank 0 means no place, so there is no text to compare.
        if (p.rank == 0) continue;
        MatchFigures m;
        m.rank = p.rank, m.tied = p.tied;
        EXPECT_EQ(PlaceText(m), c.text);
    }
}

TEST(PlayerRecords, APlaceSharedOnNoPointsCountsForNothing) {
    MatchFigures idle;
    // Riders behind are riders less rank less tied: 10 - 3 - 7 = 0, which leaves just the 10 for
    // riding.
    idle.riders = 10, idle.rank = 3, idle.tied = 7, idle.points = 0;
    EXPECT_FALSE(PlaceCounts(idle));
    EXPECT_EQ(MatchExperience(idle), 10) << "no rider is behind one on the same points";
    PlayerRecords r;
    CountMatch(r, idle);
    // Rank 3 would be a top-three finish, but a place that does not count leaves the bests and
    // totals of places untouched.
    EXPECT_EQ(r.topThree, 0);
    EXPECT_EQ(r.bestRank, 0);
    EXPECT_EQ(r.wins, 0);
    EXPECT_TRUE(KeepDailyResult(r, "2027-01-04", idle));
    // Rank 3 shared with seven others reaches down to 3 + 7 = 10.
    EXPECT_EQ(r.dailyRank, 10) << "kept as the last of the places it shares";

    MatchFigures level = idle;  // level second on points: a place that counts, shared
    level.rank = 2, level.tied = 1, level.points = 30;
    EXPECT_TRUE(PlaceCounts(level));
    EXPECT_EQ(RidersBehind(level), 7);
    // bestRank is still 0, meaning none yet. A match is already recorded, so this place is
    // announced as a new best, unlike one from a first match.
    EXPECT_EQ(CountMatch(r, level), (std::vector<std::string>{"score", "rank"}));
    EXPECT_EQ(r.topThree, 1);
    EXPECT_EQ(r.bestRank, 2);
    EXPECT_TRUE(KeepDailyResult(r, "2027-01-04", level));
    // A shared place that counts keeps its own rank, 2, and is not moved down to 2 + 1 = 3.
    EXPECT_EQ(r.dailyRank, 2);
}

TEST(PlayerLooks, LevelsPastTwentyStillUnlockLooks) {
    EXPECT_EQ(UnlockedBetween(1, 2), (std::vector<std::string>{"Black coat", "Oak lance", "Red pennant"}));
    EXPECT_TRUE(UnlockedBetween(5, 5).empty());
    // The lower level is excluded, so the 5 looks already open at level 1 are taken off the total
    // of the three tables.
    EXPECT_EQ(UnlockedBetween(1, 1000).size(), std::size(kCoats) + std::size(kLanceColours) + std::size(kPennants) - 5);
    int last = 0;
    for (const LookChoice& c : kCoats) last = std::max(last, c.level);
    for (const LookChoice& c : kPennants) last = std::max(last, c.level);
    EXPECT_GE(last, 20);
}

TEST(PlayerRecords, TheFirstMatchSetsRecordsAndALaterOneBeatsThem) {
    PlayerRecords r;
    MatchFigures first;
    first.rank = 6, first.riders = 10, first.points = 0, first.knockOuts = 1, first.longestStreak = 1, first.seconds = 30;
    EXPECT_TRUE(CountMatch(r, first).empty()) << "nothing to beat yet";
    // The copy keeps one knock-out, a streak of 1 and 30 seconds. Equalling a best is not beating
    // it, so the streak is not announced, while the totals grow to 3 knock-outs and 90 seconds.
    MatchFigures second = first;
    second.rank = 2, second.points = 12, second.longestStreak = 1;
    EXPECT_EQ(CountMatch(r, second), (std::vector<std::string>{"score", "rank"}));
    MatchFigures third = first;
    third.rank = 1;
    // This match has 0 points against a best of 12, so the rank alone is new.
    EXPECT_EQ(CountMatch(r, third), (std::vector<std::string>{"rank"}));
    EXPECT_EQ(r.matches, 3);
    EXPECT_EQ(r.wins, 1);
    EXPECT_EQ(r.topThree, 2);
    EXPECT_EQ(r.bestScore, 12);
    EXPECT_EQ(r.bestRank, 1);
    EXPECT_EQ(r.knockOuts, 3);
    EXPECT_DOUBLE_EQ(r.playTime, 90);
}

TEST(PlayerRecords, AStoredDocumentOfTheWrongShapeIsRefused) {
    // The limits on looks follow the level: 10 experience is level 1, too low for coat 5, while
    // 800 is level 5 and may wear it. Knock-outs are limited by the number of matches: at 18000000
    // a match, 200 matches allow 3600000000, more than a 32-bit int holds, so that limit needs a
    // wider type.
    const struct {
        const char* json;
        bool fits;
    } cases[] = {
        {R"({})", true},
        {R"({"matches": 3, "playTime": 12.5, "dailyDate": "2026-12-31", "future": [1]})", true},
        {R"({"matches": "3"})", false},
        {R"({"matches": -1})", false},
        {R"({"matches": 1.5})", false},
        {R"({"wins": 99999999999})", false},
        {R"({"playTime": "long"})", false},
        {R"({"dailyDate": 20261231})", false},
        // Fields that counting matches cannot make together.
        {R"({"matches": 5, "xp": 2097583597})", false},
        {R"({"matches": 5, "bestRank": 999999})", false},
        {R"({"bestRank": 3})", false},
        {R"({"matches": 2, "wins": 3})", false},
        {R"({"matches": 2, "topThree": 3})", false},
        {R"({"matches": 1, "xp": 10, "coat": 5})", false},
        {R"({"matches": 1, "xp": 10, "pennant": 3})", false},
        {R"({"matches": 2, "xp": 800, "coat": 5, "pennant": 3, "bestRank": 1, "wins": 1, "topThree": 1, "bestScore": 900, "knockOuts": 9})", true},
        {R"({"matches": 1, "xp": 10, "coat": 77})", true},
        // Bests within what the recorded matches can give, at the tuning's widest.
        {R"({"matches": 1, "bestScore": 44000, "bestStreak": 18000000, "knockOuts": 18000000})", true},
        {R"({"matches": 1, "bestScore": 44001})", false},
        {R"({"matches": 3, "bestScore": 2147483647})", false},
        {R"({"bestScore": 5})", false},
        {R"({"bestStreak": 1})", false},
        {R"({"knockOuts": 1})", false},
        {R"({"matches": 1, "bestStreak": 2000000000})", false},
        {R"({"matches": 1, "knockOuts": 2000000000})", false},
        {R"({"matches": 200, "knockOuts": 2147483647})", true},
    };
    // An empty result means the document fits.
    for (const auto& c : cases) EXPECT_EQ(RecordsMisfit(nlohmann::json::parse(c.json)).empty(), c.fits) << c.json;
}

TEST(PlayerRecords, WritingKeepsUnknownKeysAndReadsBack) {
    PlayerRecords r;
    r.matches = 4, r.bestScore = 17, r.xp = 60, r.playTime = 33.5, r.coat = 2, r.dailyDate = "2026-12-31";
    // The fields are laid over the document passed in, so a key that PlayerRecords does not know
    // survives a write.
    const nlohmann::json doc = WriteRecords({{"future", "kept"}}, r);
    EXPECT_EQ(doc["future"], "kept");
    const PlayerRecords back = ReadRecords(doc);
    EXPECT_EQ(back.matches, 4);
    EXPECT_EQ(back.bestScore, 17);
    EXPECT_EQ(back.coat, 2);
    EXPECT_DOUBLE_EQ(back.playTime, 33.5);
    EXPECT_EQ(back.dailyDate, "2026-12-31");
}

TEST(PlayerRecords, TheDaysBestIsKeptAndANewDayStartsAfresh) {
    PlayerRecords r;
    MatchFigures m;
    // Place decides first and points break a tie between equal places. The kept result belongs to
    // one date, so a new date replaces it even with a worse one.
    m.rank = 4, m.points = 3;
    EXPECT_TRUE(KeepDailyResult(r, "2026-12-31", m));
    m.rank = 5, m.points = 50;
    EXPECT_FALSE(KeepDailyResult(r, "2026-12-31", m)) << "a worse place, whatever the points";
    m.rank = 4, m.points = 9;
    EXPECT_TRUE(KeepDailyResult(r, "2026-12-31", m)) << "the same place with more points";
    m.rank = 9, m.points = 0;
    EXPECT_TRUE(KeepDailyResult(r, "2027-01-01", m));
    EXPECT_EQ(r.dailyRank, 9);
}

TEST(PlayerRecords, OrdinalsReadAsWords) {
    // 11, 12 and 13 take "th" in spite of their last digit, while 21 and 102 follow theirs.
    const std::pair<int, const char*> cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
                                                 {12, "12th"}, {13, "13th"}, {21, "21st"}, {102, "102nd"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(Ordinal(n), text);
}

TEST(DailyChallenge, DatesParseOnlyWhenTheyAreDays) {
    // The text must be exactly four, two and two digits with nothing after them, and must name a
    // real day: 29 February exists in 2028 but not in 2027. Year 0 is refused.
    const std::pair<const char*, bool> cases[] = {{"2026-12-31", true},  {"2028-02-29", true},  {"2027-02-29", false},
                                                  {"2026-13-01", false}, {"2026-1-01", false},  {"2026-01-01x", false},
                                                  {"abcd-ef-gh", false}, {"", false},           {"0000-01-01", false}};
    for (const auto& [text, ok] : cases) EXPECT_EQ(ParseDate(text).has_value(), ok) << text;
    EXPECT_EQ(DateText(*ParseDate("2027-01-05")), "2027-01-05");
}

TEST(DailyChallenge, OneSeedADayAndAnotherTheNextDay) {
    const auto day = *ParseDate("2026-12-31");
    EXPECT_EQ(DailySeed(day), DailySeed(*ParseDate("2026-12-31")));
    EXPECT_NE(DailySeed(day), DailySeed(*ParseDate("2027-01-01")));
    EXPECT_NE(DailySeed(*ParseDate("2027-01-01")), DailySeed(*ParseDate("2027-01-02")));
    // Whole numbers below 2^53 fit a double exactly, so a seed can pass through one unchanged.
    EXPECT_LT(DailySeed(day), std::uint64_t{1} << 53);
    EXPECT_EQ(ShareText(day, "3rd", 10, 12), "Tiltyard daily 2026-12-31: 3rd of 10, 12 points");
}

TEST(ResultsTracker, StreaksEndWhenThePlayerFallsAndTheLeadIsTheLargestHeld) {
    // The tracker follows rider 0. In KnockOut the first index is the rider who strikes and the
    // second the one who falls, so the player's runs are 2 and then 1: three in all, with 2 the
    // longest.
    ResultsTracker t(0);
    t.KnockOut(0, 3);
    t.KnockOut(0, 4);
    t.KnockOut(5, 0);  // knocked off: the streak ends
    t.KnockOut(0, 6);
    t.KnockOut(2, 7);  // someone else's
    // The leads in these frames are 4 - 1 = 3, 4 - 9 = -5 and 12 - 2 = 10. Time alive leaves out
    // the middle frame, giving 0.75 of 1.25 seconds.
    t.Frame(0.5, true, 4, 1);
    t.Frame(0.5, false, 4, 9);
    t.Frame(0.25, true, 12, 2);
    const MatchFigures f = t.Figures(1, 10, 12);
    EXPECT_EQ(f.knockOuts, 3);
    EXPECT_EQ(f.longestStreak, 2);
    EXPECT_EQ(f.largestLead, 10);
    EXPECT_DOUBLE_EQ(f.timeAlive, 0.75);
    EXPECT_DOUBLE_EQ(f.seconds, 1.25);
}

TEST(DailyGoals, ThreeGoalsOfDifferentKindsADayTheSameForEveryone) {
    const CalendarDate day{2027, 1, 4};
    const auto goals = GoalsFor(day);
    EXPECT_NE(goals[0].kind, goals[1].kind);
    EXPECT_NE(goals[1].kind, goals[2].kind);
    EXPECT_NE(goals[0].kind, goals[2].kind);
    EXPECT_STREQ(GoalsFor(day)[1].id, goals[1].id) << "a date's goals do not change";
    int differ = 0;
    // Wrapping one id in std::string compares the text and not the pointers. Two dates may share a
    // first goal by chance, so more than 10 of the 28 pairs must differ, not all.
    for (int d = 1; d <= 28; ++d) differ += std::string(GoalsFor({2027, 2, d})[0].id) != GoalsFor({2027, 3, d})[0].id;
    EXPECT_GT(differ, 10) << "other days, other goals";
}

TEST(DailyGoals, AGoalMetPaysOnceADayAndTheBestMatchIsItsProgress) {
    const CalendarDate day{2027, 1, 4};
    const DailyGoal goal = GoalsFor(day)[0];
    PlayerRecords r;
    MatchFigures none;
    none.riders = 10, none.rank = 10;
    EXPECT_TRUE(CountGoals(r, day, none).empty());
    // A match that meets every kind of goal.
    MatchFigures big = none;
    big.rank = 1, big.knockOuts = 9, big.smashes = 50, big.points = 200, big.longestStreak = 5, big.timeAlive = 120;
    EXPECT_EQ(CountGoals(r, day, big).size(), 3u);
    EXPECT_EQ(r.xp, 3 * kGoalExperience);
    EXPECT_TRUE(CountGoals(r, day, big).empty()) << "met already today";
    EXPECT_EQ(r.xp, 3 * kGoalExperience);
    EXPECT_NE(GoalsLine(r, day).find(GoalBrief(goal) + " done"), std::string::npos) << GoalsLine(r, day);
    EXPECT_EQ(GoalsLine(r, {2027, 1, 5}).find("done"), std::string::npos) << "a new day starts at nothing";
    // Counting a match that meets no goal still moves goalsDate on and clears the progress of the
    // day before.
    CountGoals(r, {2027, 1, 5}, none);
    EXPECT_EQ(r.goalsDate, "2027-01-05");
    EXPECT_EQ(r.goal0, 0);
}

TEST(DailyGoals, DaysInARowCountEachDayOnceAndStartAgainAfterAGap) {
    PlayerRecords r;
    // One record runs through all the rows, so their order matters: the same day twice adds
    // nothing, the turn of the year does not break the run, and missing 2 January starts it again
    // at 1.
    const struct {
        CalendarDate day;
        int streak;
    } days[] = {{{2026, 12, 30}, 1}, {{2026, 12, 31}, 2}, {{2026, 12, 31}, 2}, {{2027, 1, 1}, 3}, {{2027, 1, 3}, 1}, {{2027, 1, 4}, 2}};
    for (const auto& d : days) {
        CountDailyDay(r, d.day);
        EXPECT_EQ(r.dailyStreak, d.streak) << DateText(d.day);
    }
    // Days are numbered from 1 January 1970 as 0, which lets neighbouring days be found by
    // subtraction across months and years.
    EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
    EXPECT_EQ(DayNumber({2000, 3, 1}) - DayNumber({2000, 2, 28}), 2) << "a leap day between";
}
