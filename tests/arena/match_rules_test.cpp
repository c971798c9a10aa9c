/*
 * Checks the match's rules as plain functions on hand-made RiderRecords, without a scene or
 * physics. Most tests walk a table of cases: build the records, call one rule, then compare both
 * what it returns and what it changed in the records, since rules such as KnockOut do both. Rules
 * that differ between modes are read from a MatchRules value, which is passed in or belongs to the
 * current match. The event test is the exception: it works on the process-wide current match and
 * frame counter, so it ends its match and sets the counter back to 0 for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena/Match.h"
#include "engine/Time.h"

using namespace tiltyard;

namespace {
// speed is what the rider rides at now; cashSpeed is the set-up speed that gains are measured
// from. With both at 8, one percent is 0.08, which the expected speeds below build on.
RiderRecord Rider(int slot, int score, bool player = false) {
    RiderRecord r;
    r.index = slot;
    r.scores = score;
    r.isThisPlayer = player;
    r.speed = 8;
    r.cashSpeed = 8;
    return r;
}
}  // namespace

TEST(MatchRules, AKnockOutMovesEveryPointAndSpeedsTheStrikerUp) {
    struct Case {
        int struck, striker, moved;
        float speed;
    };
    // Seven points give 8 + 7 × 0.08 = 8.56, and 25 points give 10. In the second case the struck
    // rider holds nothing: no points or speed move, but the knock-out still counts as a kill.
    for (const Case c : {Case{7, 0, 7, 8.56f}, Case{0, 4, 0, 8}, Case{25, 3, 25, 10}}) {
        RiderRecord struck = Rider(1, c.struck), striker = Rider(2, c.striker);
        // One call returns the points moved and changes both records, so the checks after it read
        // the same two riders.
        EXPECT_EQ(rules::KnockOut(struck, striker), c.moved);
        EXPECT_EQ(struck.scores, 0);
        EXPECT_EQ(striker.scores, c.striker + c.struck);
        EXPECT_FLOAT_EQ(striker.speed, c.speed) << "one percent of the set-up speed per point";
        EXPECT_FLOAT_EQ(struck.speed, 8) << "the struck rider keeps its speed";
        EXPECT_EQ(striker.kills, 1);
    }
}

TEST(MatchRules, SmashesPayTheirPointsInScoreAndSpeed) {
    struct Case {
        int points;
        float speed;
    };
    // At 0.08 a point these speeds fit 1 point for a prop and 10 for a chest. The rider starts
    // with 3 points, which shows that speed grows with the points gained and not with the total.
    for (const Case c : {Case{rules::kPropScore, 8.08f}, Case{rules::kChestScore, 8.8f}}) {
        RiderRecord r = Rider(0, 3);
        EXPECT_EQ(rules::Smash(r, c.points), c.points);
        EXPECT_EQ(r.scores, 3 + c.points);
        EXPECT_FLOAT_EQ(r.speed, c.speed);
    }
}

// The table is the same for both but for speed: a bot gains 10 % of its set-up speed (8 to 8.8),
// the player 5 % (8 to 8.4).
TEST(MatchRules, OneUpgradeTableForBotsAndThePlayer) {
    struct Case {
        Upgrade upgrade;
        bool player;
        float speed, range, ring, lance;
    };
    // Set-up speed 8, reach 10, ring and lance at scale 1.
    for (const Case c : {Case{Upgrade::MoveSpeed, false, 8.8f, 10, 1, 1}, Case{Upgrade::MoveSpeed, true, 8.4f, 10, 1, 1},
                         Case{Upgrade::AttackRange, false, 8, 10.5f, 1.05f, 1}, Case{Upgrade::AttackRange, true, 8, 10.5f, 1.05f, 1},
                         Case{Upgrade::WeaponLength, false, 8, 10, 1, 1.2f}, Case{Upgrade::WeaponLength, true, 8, 10, 1, 1.2f},
                         Case{Upgrade::None, true, 8, 10, 1, 1}}) {
        RiderRecord r = Rider(0, 0, c.player);
        rules::ApplyUpgrade(r, c.upgrade);
        const std::string what = std::string(UpgradeName(c.upgrade)) + (c.player ? " player" : " bot");
        EXPECT_FLOAT_EQ(r.speed, c.speed) << what;
        EXPECT_FLOAT_EQ(r.distanceTargeting, c.range) << what;
        EXPECT_FLOAT_EQ(r.ringScale.x, c.ring) << what;
        EXPECT_FLOAT_EQ(r.lanceScale.z, c.lance) << what;
        // Exactly one of the three levels goes up by one, and none for Upgrade::None.
        EXPECT_EQ(r.speedLevel + r.rangeLevel + r.lanceLevel, c.upgrade == Upgrade::None ? 0 : 1) << what;
    }
    // Gains are shares of the set-up values, so a second lance upgrade adds as much as the first;
    // the reach and the ring grow by a share of themselves.
    RiderRecord r = Rider(0, 0);
    // Two rounds tell adding from compounding: the lance goes 1, 1.2, 1.4 and not 1.44, while the
    // reach goes 10, 10.5, 11.025.
    for (int i = 0; i < 2; ++i) {
        rules::ApplyUpgrade(r, Upgrade::WeaponLength);
        rules::ApplyUpgrade(r, Upgrade::AttackRange);
    }
    EXPECT_FLOAT_EQ(r.lanceScale.x, 1.4f);
    EXPECT_FLOAT_EQ(r.distanceTargeting, 11.025f);
    EXPECT_EQ(r.lanceLevel, 2);
}

// The two draws number their sectors differently. Bots count from 0 and the wheel from 1, and the
// lance comes before the reach for bots but after it on the wheel, so one cannot be turned into
// the other by adding 1.
TEST(MatchRules, DrawsNameTheUpgradeOfTheirSector) {
    EXPECT_EQ(rules::BotUpgrade(0), Upgrade::MoveSpeed);
    EXPECT_EQ(rules::BotUpgrade(1), Upgrade::WeaponLength);
    EXPECT_EQ(rules::BotUpgrade(2), Upgrade::AttackRange);
    EXPECT_EQ(rules::WheelUpgrade(1), Upgrade::MoveSpeed);
    EXPECT_EQ(rules::WheelUpgrade(2), Upgrade::AttackRange);
    EXPECT_EQ(rules::WheelUpgrade(3), Upgrade::WeaponLength);
}

TEST(MatchRules, TheStreakGrowsWithThePlayersKnockOutsAndEndsWhenThePlayerIsStruck) {
    struct Step {
        bool playerStruck, playerStruckIt;
        int banner, streak;
    };
    // Carried from step to step, as the rule changes it in place and returns the banner to show.
    // The order of the steps therefore matters.
    int streak = 0;
    // Player strikes, strikes (banner 1), strikes (banner 2), a bot strikes a bot, the player is
    // struck, the player strikes again.
    for (const Step s : {Step{false, true, 0, 1}, Step{false, true, 1, 2}, Step{false, true, 2, 3}, Step{false, false, 0, 3},
                         Step{true, false, 0, 0}, Step{false, true, 0, 1}}) {
        // From the second knock-out in a row the banner is the streak less one. A bot striking a
        // bot shows no banner yet leaves the streak at 3; the player being struck sets it to 0, so
        // the next strike starts again at 1.
        EXPECT_EQ(rules::StreakAfterKnockOut(streak, s.playerStruck, s.playerStruckIt), s.banner);
        EXPECT_EQ(streak, s.streak);
    }
}

TEST(MatchRules, TheWinnerIsTheFirstOfTheHighestScoresAboveNothing) {
    struct Case {
        std::vector<int> scores;
        int winner;
    };
    // Of two riders with 5 points the earlier slot wins. With all scores at zero, or no riders at
    // all, the answer is slot 0, so a caller always gets a number.
    for (const Case& c : {Case{{0, 0, 0}, 0}, Case{{1, 5, 5, 2}, 1}, Case{{0, 0, 3}, 2}, Case{{}, 0}}) {
        std::vector<RiderRecord> riders;
        for (std::size_t i = 0; i < c.scores.size(); ++i) riders.push_back(Rider(static_cast<int>(i), c.scores[i]));
        // The pointers are taken once `riders` is full, since a push_back may move its elements
        // and leave earlier pointers dangling.
        std::vector<const RiderRecord*> view;
        for (const RiderRecord& r : riders) view.push_back(&r);
        EXPECT_EQ(rules::WinnerSlot(view), c.winner);
    }
    // A gone rider counts for nothing.
    const RiderRecord two = Rider(2, 1);
    EXPECT_EQ(rules::WinnerSlot({nullptr, nullptr, &two}), 2);
}

TEST(MatchRules, TheTargetIsAShareOfTheProps) {
    struct Case {
        float percent;
        int props, target;
    };
    // Rounded half to even: 2.5 -> 2, 3.5 -> 4.
    for (const Case c : {Case{98, 50, 49}, Case{98, 0, 0}, Case{50, 5, 2}, Case{50, 7, 4}, Case{98, 300, 294}})
        EXPECT_EQ(rules::ScoreTarget(c.percent, c.props), c.target) << c.percent << "% of " << c.props;
    struct Reach {
        int score, target;
        bool reached;
    };
    // A target of 0 is not reached by a score of 0, so a match without props is not won before
    // anyone scores; 1 point is enough.
    for (const Reach r : {Reach{0, 0, false}, Reach{1, 0, true}, Reach{48, 49, false}, Reach{49, 49, true}})
        EXPECT_EQ(rules::ReachesTarget(r.score, r.target), r.reached) << r.score << " for " << r.target;
}

// The lesson differs from the arena by its values: it ends its step on the target where the arena
// ends on the clock.
TEST(MatchRules, TheTutorialIsARulesValue) {
    const MatchRules arena = MatchRules::Arena(), lesson = MatchRules::Tutorial();
    EXPECT_TRUE(arena.endsOnClock);
    EXPECT_FALSE(arena.targetEndsStep);
    EXPECT_FALSE(lesson.endsOnClock);
    EXPECT_TRUE(lesson.targetEndsStep);
    EXPECT_TRUE(lesson.frozenOpponents);
    EXPECT_EQ(lesson.targetAfterStep, 100500);
    EXPECT_LT(lesson.wheelSeconds, arena.wheelSeconds);
}

TEST(MatchEvents, EveryListenerIsToldAndTheFrameKeepsItsOwn) {
    // Begin also makes this the current match, which the end of the test relies on.
    Match& match = Match::Begin(MatchRules::Arena());
    std::vector<int> first, second;
    // There are two ways to listen: Listen gives a handle to pass to Unlisten, while a
    // MatchListening holds its own place and is let go by Stop.
    const int a = match.Listen([&first](const MatchEvent& e) { first.push_back(e.slot); });
    MatchListening b(match, [&second](const MatchEvent& e) { second.push_back(e.slot); });

    // Events are stamped with the frame counter, so it is set by hand to decide which events share
    // a frame.
    Time().frameCount = 100;
    MatchEvent ko;
    ko.kind = MatchEvent::Kind::KnockedOut;
    ko.slot = 3;
    ko.points = 4;
    match.Add(ko);
    MatchEvent smash;
    smash.kind = MatchEvent::Kind::Smashed;
    smash.slot = 1;
    match.Add(smash);
    EXPECT_EQ(first, (std::vector<int>{3, 1}));
    EXPECT_EQ(second, first);
    ASSERT_EQ(match.FrameEvents().size(), 2u);
    EXPECT_EQ(match.FrameEvents()[0].frame, 100u);
    // Both events are in the frame's list, but the knock-out alone counts here and in the points
    // moved.
    EXPECT_EQ(match.KnockOuts(), 1);
    EXPECT_EQ(match.PointsMovedByKnockOuts(), 4);

    // The next frame's first event starts its list; one who stopped listening hears no more.
    Time().frameCount = 101;
    match.Unlisten(a);
    b.Stop();
    match.Add(smash);
    // The first event of frame 101 dropped the two of frame 100. The totals of both listeners stay
    // at 2, as each had stopped before it was added.
    EXPECT_EQ(match.FrameEvents().size(), 1u);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);

    // One who stops listening while told: the others are still told, and it hears no more.
    int quitter = 0, stayer = 0;
    // Declared ahead of the call, because the listener captures it by reference and Listen returns
    // the handle only afterwards. By the time an event arrives it holds the right value.
    int quitHandle = 0;
    quitHandle = match.Listen([&](const MatchEvent&) {
        ++quitter;
        match.Unlisten(quitHandle);
    });
    match.Listen([&stayer](const MatchEvent&) { ++stayer; });
    match.Add(smash);
    match.Add(smash);
    // The first event reaches both; the quitter takes itself off during it, so the second reaches
    // the stayer alone.
    EXPECT_EQ(quitter, 1);
    EXPECT_EQ(stayer, 2);

    // A hold on a match that is over lets go without touching the new one.
    MatchListening old(match, [](const MatchEvent&) {});
    // From here on `match` is used for its address alone, since another match has taken its place.
    Match& next = Match::Begin(MatchRules::Tutorial());
    EXPECT_FALSE(old.Follows(&match));
    old.Stop();
    // The old hold's Stop left the tutorial current, with its own rules.
    EXPECT_EQ(Match::CurrentRules().targetAfterStep, 100500);
    Match::End(&next);
    EXPECT_EQ(Match::Current(), nullptr);
    // CurrentRules can be asked without a match, where Current gives null.
    EXPECT_EQ(Match::CurrentRules().targetAfterStep, 0) << "no match: the arena's rules";
    // Time is shared by the whole process, so the counter is put back.
    Time().frameCount = 0;
}

TEST(MatchRules, AKnockOutMovesItsShareRoundedDownAndTheStruckKeepsTheRest) {
    struct Case {
        int num, den, struck, moved;
    };
    // Half of the points (Keep half); the whole share is the arena's, which empties the struck.
    for (const Case c : {Case{1, 2, 7, 3}, Case{1, 2, 1, 0}, Case{1, 2, 0, 0}, Case{1, 2, 10, 5}, Case{1, 1, 7, 7}, Case{1, 0, 7, 0}}) {
        SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " of " + std::to_string(c.struck));
        RiderRecord struck = Rider(1, c.struck), striker = Rider(2, 4);
        EXPECT_EQ(rules::KnockOutPoints(c.struck, c.num, c.den), c.moved);
        EXPECT_EQ(rules::KnockOut(struck, striker, c.num, c.den), c.moved);
        EXPECT_EQ(struck.scores, c.struck - c.moved);
        EXPECT_EQ(striker.scores, 4 + c.moved);
        // The speed follows the points moved, not those the struck rider held: 3 of 7 give 8.24.
        EXPECT_FLOAT_EQ(striker.speed, 8 + 0.08f * static_cast<float>(c.moved));
        EXPECT_EQ(striker.kills, 1);
    }
}

// In this mode being mounted outranks any score. Scores decide among the mounted, and the order of
// going out decides when nobody is left.
TEST(MatchRules, WhereRidersGoOutTheLastMountedWinsAndThoseOutPlaceByWhenTheyWent) {
    struct Case {
        const char* name;
        // Each rider: score and the order it went out (0: mounted).
        std::vector<std::pair<int, int>> riders;
        int winner;
    };
    const Case cases[] = {
        {"one left mounted, though poorer", {{30, 1}, {2, 0}, {9, 2}}, 1},
        {"the highest score among the mounted", {{3, 0}, {50, 1}, {8, 0}, {8, 0}}, 2},
        {"a tie goes to the first slot", {{0, 0}, {0, 0}}, 0},
        {"nobody mounted: the last out", {{5, 1}, {1, 3}, {9, 2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RiderRecord> records;
        for (std::size_t i = 0; i < c.riders.size(); ++i) {
            records.push_back(Rider(static_cast<int>(i), c.riders[i].first));
            records.back().outOrder = c.riders[i].second;
            // A rider that went out is also not alive, so the records stay consistent.
            records.back().aLive = c.riders[i].second == 0;
        }
        std::vector<const RiderRecord*> view;
        for (const RiderRecord& r : records) view.push_back(&r);
        // Default rules with this one flag set, so the result depends on nothing else.
        MatchRules lastStanding;
        lastStanding.endsOnLastMounted = true;
        EXPECT_EQ(rules::WinnerSlot(lastStanding, view), c.winner);
        int mounted = 0;
        // The comparison adds 1 for each rider with no out order, a count made apart from the rule
        // it checks.
        for (const RiderRecord& r : records) mounted += r.outOrder == 0;
        EXPECT_EQ(rules::Mounted(view), mounted);
    }
    // The scores run against the order on purpose: 0 points mounted beats 40 points out, and 1
    // point out second beats 40 out first.
    RiderRecord mounted = Rider(0, 0), rich = Rider(1, 40), late = Rider(2, 1);
    rich.outOrder = 1;
    late.outOrder = 2;
    EXPECT_TRUE(rules::PlacesAbove(mounted, rich)) << "mounted above anyone out";
    EXPECT_TRUE(rules::PlacesAbove(late, rich)) << "the later out above the earlier";
    EXPECT_FALSE(rules::PlacesAbove(rich, late));
}

TEST(MatchRules, TheArenaRulesDecideAsTheyAlwaysHave) {
    const MatchRules arena = MatchRules::Arena();
    EXPECT_STREQ(arena.mode, "Arena");
    EXPECT_TRUE(arena.revives);
    EXPECT_FALSE(arena.endsOnLastMounted);
    EXPECT_FALSE(arena.StruckKeepsPoints());
    EXPECT_EQ(arena.propPoints, rules::kPropScore);
    EXPECT_EQ(arena.chestPoints, rules::kChestScore);
    // The rider who is down holds more points, 9 against 5, so a rule that passed over riders who
    // are down would answer 0.
    RiderRecord a = Rider(0, 5), b = Rider(1, 9);
    b.aLive = false;
    EXPECT_EQ(rules::WinnerSlot(arena, {&a, &b}), 1) << "the highest score, mounted or not";
}
