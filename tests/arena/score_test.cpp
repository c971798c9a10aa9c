/*
 * Checks scoring from the plain text helpers up to a whole countdown. The scene tests build a
 * ScoreArena, run a frame where the leaderboard must be filled, then call its Scores object
 * directly and read back riders, rows, pop-ups and controller state. Points written straight into
 * a rider stay off the board until something sorts it, so a test either calls SortList or uses the
 * stale rows to prove that no sort took place. Time is moved on by Frames and Seconds, which lets
 * the streak and countdown tests land on a chosen side of a limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "arena/score_fixture.h"
#include "support/log_lines.h"

using namespace tiltyard;
using test::ScoreArena;
using test::ScoreConfig;

namespace {
// A null reference counts as not shown, so a banner slot without an object reads as hidden instead
// of being dereferenced.
bool Shown(const ObjectRef& o) { return o && o->activeSelf(); }
}  // namespace

// --- formats and the score test ---

TEST(ScoreFormats, CountdownIsMinutesAndSecondsWithTwoDigitsEach) {
    // 75 seconds split into 1 minute and 15 seconds. Minutes are padded to two digits but not
    // capped or turned into hours: 6000 seconds give 100 minutes and a three-digit field.
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{75, "01:15"}, {0, "00:00"}, {5, "00:05"}, {120, "02:00"}, {6000, "100:00"}};
    for (const auto& c : cases) EXPECT_EQ(Scores::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST(ScoreFormats, RowIsNameColonScore) { EXPECT_EQ(Scores::RowText("Ann", 12), "Ann : 12"); }

// A plain score >= target would call 0 against 0 reached, and a match without props would be
// decided before anyone scored. Target zero therefore needs a score above zero, which also rules
// out -1.
TEST(ScoreFormats, TargetIsReachedByScoreAtLeastTargetOrAnyPointForTargetZero) {
    const struct {
        int score, target;
        bool reached;
    } cases[] = {{49, 49, true}, {48, 49, false}, {50, 49, true}, {0, 0, false}, {1, 0, true}, {-1, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(Scores::ReachesTarget(c.score, c.target), c.reached) << c.score << " / " << c.target;
}

// --- creation and the leaderboard ---

TEST(ScoreBoard, PropsAreCollectedOnceAndSetTheTarget) {
    ScoreArena a({.props = 50});
    EXPECT_EQ(a.scores().destructObjectCount, 50) << "tag and registration add the same prop once";
    // The target sits one below the prop count, 50 - 1 = 49. With no props it is 0 and not -1, as
    // the last test here relies on.
    EXPECT_EQ(a.scores().needScoresForWin, 49);
    EXPECT_EQ(a.scores().needForWinText->text, "49");
    // The two alphas, opaque for the player and half for the others, are what the row backgrounds
    // are compared with in the next test.
    EXPECT_EQ(a.scores().playerColor.a, 1);
    EXPECT_EQ(a.scores().enemyColor.a, 0.5f);
}

TEST(ScoreBoard, RowsStartInRosterOrderAndSortByScoreMarkingThePlayer) {
    ScoreArena a;
    a.Frames(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.Row(i), Scores::RowText(a.rider(i).nameText->text, 0));
    // The player is rider 0, so before any sorting the first row carries the player's name colour.
    EXPECT_EQ(a.scores().scores[0]->color, a.player().nameText->color);

    a.rider(2).scores = 12;
    // Setting the field alone leaves the rows as they were; SortList reorders them and rewrites
    // text, background and name colour together.
    a.scores().SortList();
    EXPECT_EQ(a.Row(0), a.rider(2).nameText->text + " : 12");
    EXPECT_EQ(a.scores().backGround[0]->color, test::kEnemyRow.WithAlpha(0.5f));
    EXPECT_EQ(a.scores().scores[0]->color, a.rider(2).nameText->color);
    bool playerRowMarked = false;
    // Row 0 now belongs to rider 2, so the player's row is looked for by its text among the rest.
    // If it is not found the flag stays false and the test fails.
    for (int i = 1; i < 4; ++i)
        if (a.Row(i) == Scores::RowText(a.player().nameText->text, 0))
            playerRowMarked = a.scores().backGround[i]->color == test::kPlayerRow.WithAlpha(1);
    EXPECT_TRUE(playerRowMarked);
}

TEST(ScoreBoard, TiedRidersKeepRosterOrder) {
    // A full roster of ten; each case is the scores by slot and the rows expected, by slot.
    struct Case {
        std::vector<int> scores;
        std::vector<int> rows;
    };
    // In the first case the fives are in slots 3 and 7, the twos in 1 and 8, and the zeros follow
    // as 0, 2, 4, 5, 6, 9. The all-equal case must give plain slot order, and in the last one the
    // leader from slot 9 pushes the others down by one.
    const Case cases[] = {
        {{0, 2, 0, 5, 0, 0, 0, 5, 2, 0}, {3, 7, 1, 8, 0, 2, 4, 5, 6, 9}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    ScoreArena a({.bots = 9});
    a.Frames(1);
    // The cases share one arena, so a tie has to be settled by roster slot and not by the order
    // the previous sort left on the board: the second case must undo the first one's order
    // completely.
    for (const Case& c : cases) {
        for (int slot = 0; slot < 10; ++slot) a.rider(slot).scores = c.scores[slot];
        a.scores().SortList();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(a.Row(i), Scores::RowText(a.rider(c.rows[i]).nameText->text, c.scores[c.rows[i]])) << "row " << i;
    }
}

TEST(ScoreBoard, RowsNotMatchingTheRidersAreReportedAndDoNotCrash) {
    // The default arena has four riders, so two rows are too few and six are too many.
    for (int rows : {2, 6}) {
        // The log is emptied before the arena is built, so the message found below comes from this
        // pass whether it was written during construction or later.
        Log().Clear();
        ScoreArena a({.rows = rows});
        a.Frames(1);
        a.rider(1).scores = 3;
        a.scores().SortList();
        // Row 5 lies past the end of the two-row board; on the six-row board it exists but has no
        // rider behind it. Neither may crash.
        a.scores().HideScores(true, 5);
        EXPECT_TRUE(test::Logged("leaderboard has " + std::to_string(rows) + " rows for 4 riders")) << rows;
        // Sorting still works for the rows that do exist: with 3 points rider 1 leads on both
        // boards.
        EXPECT_EQ(a.Row(0), a.rider(1).nameText->text + " : 3") << rows;
    }
}

TEST(ScoreBoard, HideScoresHidesTheRowBackground) {
    ScoreArena a;
    a.Frames(1);
    SceneObject& back = a.scores().backGround[1]->Object();
    a.scores().HideScores(true, 1);
    EXPECT_FALSE(back.activeSelf());
    a.scores().HideScores(false, 1);
    EXPECT_TRUE(back.activeSelf());
}

// --- knock-outs ---

TEST(KnockOut, ZeroPointsMoveNothingButStillUpgradeAndCount) {
    // Runs once with the player as striker and once with a bot, because the two get different
    // upgrades and only the player has a kill streak.
    for (bool playerStrikes : {true, false}) {
        ScoreArena a;
        a.Frames(1);
        EnemyMain& striker = playerStrikes ? a.player() : a.rider(2);
        EnemyMain& struck = a.rider(1);
        a.rider(3).scores = 4;  // unsorted rows would show a re-sort
        const std::string top = a.Row(0);
        // These three values are what a bot upgrade can change, so they are taken before the
        // strike for comparison.
        const float speed = striker.speed;
        const float range = striker.distanceTargeting;
        const Vec3 lance = striker.sword->Object().transform().LocalScale();

        a.scores().DecreaseScores(struck, striker);

        EXPECT_EQ(striker.scores, 0);
        EXPECT_TRUE(ScoreArena::Showing(a.pools().scorePrefabs).empty()) << "no pop-up";
        EXPECT_EQ(a.Row(0), top) << "no re-sort";
        if (playerStrikes) {
            const float gain = striker.speed - speed;
            // The player's upgrade may raise something other than speed, so no gain is accepted
            // too. A gain must be 5 % of cashSpeed; the small tolerance covers float rounding.
            EXPECT_TRUE(gain == 0 || std::fabs(gain - striker.cashSpeed * 0.05f) < 1e-5f) << "only the upgrade's 5 %";
            EXPECT_TRUE(a.controller().SkillsRunning()) << "the upgrade pop-up runs";
            EXPECT_EQ(a.scores().killsCount, 1);
            EXPECT_TRUE(a.scores().startKillTimer);
        } else {
            // Which of the three a bot gets is random, so a change in any one of them is enough.
            const bool upgraded = striker.speed != speed || striker.distanceTargeting != range ||
                                  !(striker.sword->Object().transform().LocalScale() == lance);
            EXPECT_TRUE(upgraded) << "a bot striker gets its random upgrade";
            EXPECT_EQ(a.scores().killsCount, 0);
        }
    }
}

TEST(KnockOut, SevenPointsMoveWithSpeedAndAPopUp) {
    ScoreArena a;
    a.Frames(1);
    EnemyMain& striker = a.rider(2);
    EnemyMain& struck = a.rider(1);
    struck.scores = 7;
    const float speed = striker.speed;
    // Two listeners at once, as the readable account and the balance lab listen together.
    std::vector<std::tuple<int, int, int, int>> heard, heardToo;
    Match& match = *a.scores().TheMatch();
    // The listener reads struck.scores while the event is being delivered. A recorded 7 in the
    // last place shows that the points were still with the struck rider; told afterwards, it would
    // read 0.
    match.Listen([&](const MatchEvent& e) {
        if (e.kind == MatchEvent::Kind::KnockedOut) heard.emplace_back(e.slot, e.by, e.points, struck.scores);
    });
    match.Listen([&](const MatchEvent& e) {
        if (e.kind == MatchEvent::Kind::KnockedOut) heardToo.emplace_back(e.slot, e.by, e.points, struck.scores);
    });

    a.scores().DecreaseScores(struck, striker);

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_tuple(struck.index, striker.index, 7, 7)) << "told before the points move";
    EXPECT_EQ(heardToo, heard);
    // No frame runs between the strike and this read, so the event is still in the frame's list,
    // ahead of anything else the strike caused.
    ASSERT_EQ(match.FrameEvents().empty(), false);
    const MatchEvent& ko = match.FrameEvents().front();
    EXPECT_EQ(ko.kind, MatchEvent::Kind::KnockedOut);
    EXPECT_EQ(ko.name, struck.nameText->text);
    EXPECT_EQ(ko.byName, striker.nameText->text);
    EXPECT_FLOAT_EQ(ko.x, struck.chicken->transform().Position().x);
    EXPECT_FLOAT_EQ(ko.z, struck.chicken->transform().Position().z);
    EXPECT_EQ(a.scores().TheMatch()->KnockOuts(), 1);
    EXPECT_EQ(a.scores().TheMatch()->PointsMovedByKnockOuts(), 7);
    EXPECT_EQ(striker.scores, 7);
    EXPECT_EQ(struck.scores, 0);
    // The bot's own upgrade may add 10 % on top of the 7 %.
    const float gained = (striker.speed - speed) / striker.cashSpeed;
    // Each point is worth 1 % of cashSpeed, so 7 points give 0.07. If the random upgrade falls on
    // speed it adds 0.10, making 0.17; any other upgrade leaves 0.07.
    EXPECT_TRUE(std::fabs(gained - 0.07f) < 1e-5f || std::fabs(gained - 0.17f) < 1e-5f) << gained;
    const auto popups = ScoreArena::Showing(a.pools().scorePrefabs);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(ScoreArena::PopupText(*popups[0]), "+ 7");
    EXPECT_EQ(popups[0]->GetComponent<ScoresFly>()->scoreText->color, striker.nameColor);
    EXPECT_EQ(a.Row(0), striker.nameText->text + " : 7");
    bool struckRowZero = false;
    // The struck rider is now tied at zero with the others, so its exact row does not matter, only
    // that it shows 0 somewhere below the striker.
    for (int i = 1; i < 4; ++i) struckRowZero = struckRowZero || a.Row(i) == struck.nameText->text + " : 0";
    EXPECT_TRUE(struckRowZero);
}

TEST(KnockOut, BotUpgradesFollowTheirTable) {
    ScoreArena a;
    a.Frames(1);
    EnemyMain& bot = a.rider(1);
    bool seen[3] = {};
    // Rider 2 has no points to give, so each change seen is the upgrade's own. Forty draws make it
    // very unlikely that one of three kinds never appears: about three in ten million if they are
    // equally likely.
    for (int k = 0; k < 40; ++k) {
        const float speed = bot.speed, range = bot.distanceTargeting;
        const Vec3 lance = bot.sword->Object().transform().LocalScale();
        const Vec3 ring = bot.circleParrent->transform().LocalScale();
        a.scores().DecreaseScores(a.rider(2), bot);
        if (bot.speed != speed) {
            // Speed and lance grow by fixed steps taken from the stored base values, a tenth of
            // cashSpeed and a fifth of cashLocalScale.z, so repeated upgrades add up evenly.
            EXPECT_NEAR(bot.speed - speed, bot.cashSpeed / 10, 1e-4f);
            seen[0] = true;
        } else if (!(bot.sword->Object().transform().LocalScale() == lance)) {
            EXPECT_NEAR(bot.sword->Object().transform().LocalScale().z - lance.z, bot.cashLocalScale.z * 0.2f, 1e-4f);
            seen[1] = true;
        } else {
            // The range compounds instead: each upgrade multiplies the present value by 1.05, and
            // the ring is scaled by the same factor so that it keeps matching the reach.
            EXPECT_NEAR(bot.distanceTargeting, range * 1.05f, 1e-4f);
            EXPECT_NEAR(bot.circleParrent->transform().LocalScale().x, ring.x * 1.05f, 1e-4f);
            seen[2] = true;
        }
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(KillStreak, ThreeQuickKillsShowTwoBannersAndALateKillStartsOver) {
    ScoreArena a;
    a.Frames(1);
    auto& banners = a.controller().killsText;
    // A first kill counts but shows no banner. The second shows banners[0] and the third replaces
    // it with banners[1], so the index is the kill count minus two.
    a.scores().DecreaseScores(a.rider(1), a.player());
    EXPECT_FALSE(Shown(banners[0]));
    a.Seconds(3);
    a.scores().DecreaseScores(a.rider(2), a.player());
    EXPECT_TRUE(Shown(banners[0]));
    a.Seconds(3);
    a.scores().DecreaseScores(a.rider(3), a.player());
    EXPECT_FALSE(Shown(banners[0]));
    EXPECT_TRUE(Shown(banners[1]));
    EXPECT_EQ(a.scores().killsCount, 3);

    // Eleven seconds outlast the kill timer, which the two gaps of three seconds did not. The
    // count falls to 0, so the next kill is a first one again and shows nothing.
    a.Seconds(11);
    EXPECT_FALSE(a.scores().startKillTimer);
    EXPECT_EQ(a.scores().killsCount, 0);
    a.scores().DecreaseScores(a.rider(1), a.player());
    for (auto& b : banners) EXPECT_FALSE(Shown(b));
    EXPECT_EQ(a.scores().killsCount, 1);
}

TEST(KillStreak, ABotDowningThePlayerEndsTheStreak) {
    ScoreArena a;
    a.Frames(1);
    a.scores().DecreaseScores(a.rider(1), a.player());
    // No time passes between the two strikes, so it is the player's own fall that ends the streak
    // and not the timer.
    a.scores().DecreaseScores(a.player(), a.rider(2));
    EXPECT_EQ(a.scores().killsCount, 0);
    EXPECT_FALSE(a.scores().startKillTimer);
}

// --- countdown ---

TEST(Countdown, TurnsRedAtFiveAndEndsTheMatchAtZero) {
    ScoreArena a({.timer = 7});
    TextLabel& label = *a.scores().timerText;
    EXPECT_EQ(label.text, "00:07");
    // The extra 0.05 s carries the clock clearly past the whole second, so rounding in the summed
    // frame times cannot leave the label one second behind. The later waits build on it: 2.05 s,
    // then 7.25 s in all.
    a.Seconds(1.05f);
    EXPECT_EQ(label.text, "00:06");
    EXPECT_NE(label.color, Rgba::Red());
    a.Seconds(1);
    EXPECT_EQ(label.text, "00:05");
    EXPECT_EQ(label.color, Rgba::Red());
    // The run goes a quarter of a second past zero, and the label must stop at 00:00 rather than
    // go below it.
    a.Seconds(5.2f);
    EXPECT_EQ(label.text, "00:00");
    EXPECT_EQ(a.controller().gameState, PlayerController::GameState::Win);
}

TEST(Countdown, NoTimerHidesTheLabel) {
    ScoreArena a({.timer = 0});
    EXPECT_FALSE(a.scores().timerText->enabled());
}

// --- the tutorial's score target ---

TEST(ScoreTarget, LeaderReachingItAdvancesTheTutorialButEndsNothingInTheArena) {
    for (bool tutorial : {true, false}) {
        ScoreArena a({.props = 50, .tutorial = tutorial});
        a.Frames(1);
        a.controller().gameState = PlayerController::GameState::Play;
        // 48 is one short of the target, so this sort must not trigger anything. The single point
        // below makes 48 + 1 = 49, and IncreaseScores notices that by itself without another
        // SortList.
        a.player().scores = 48;
        a.scores().SortList();
        EXPECT_EQ(a.scores().needScoresForWin, 49);
        a.scores().IncreaseScores(1, a.player());
        if (tutorial) {
            EXPECT_EQ(a.arena().tutorial->tutorialStep, 2);
            // The target is lifted far above the scores in play once it has been met, so later
            // points do not meet it again.
            EXPECT_EQ(a.scores().needScoresForWin, 100500);
        } else {
            EXPECT_EQ(a.scores().needScoresForWin, 49);
            EXPECT_EQ(a.controller().gameState, PlayerController::GameState::Play);
        }
    }
}

TEST(ScoreTarget, WithoutPropsTheFirstPointReachesIt) {
    ScoreArena a({.props = 0, .tutorial = true});
    a.Frames(1);
    EXPECT_EQ(a.scores().needScoresForWin, 0);
    // Sorting a board of zeros against a target of 0 must not count as reaching it. The first
    // point does, and it may come from a bot: the leader's score is what matters, not the
    // player's.
    a.scores().SortList();
    EXPECT_EQ(a.arena().tutorial->tutorialStep, 1) << "no points, no step";
    a.scores().IncreaseScores(1, a.rider(2));
    EXPECT_EQ(a.arena().tutorial->tutorialStep, 2);
}
