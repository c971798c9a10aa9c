/*
 * Puts riders at exact spots, then either calls one of their methods directly or runs a few
 * frames, and compares positions, flags and aim with worked numbers. The fixture builds a new
 * arena for each test and parks the bots far away, so a test brings in just the riders it needs.
 * The groups follow a rider's work: finding a target, keeping inside the borders, steering by
 * stick, wandering as a bot and stopping when the match ends. The tutorial borders need another
 * configuration, so that test builds its own arena.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/rider_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {
using GameState = PlayerController::GameState;

// Riders set up (one frame), bots parked so that only the test moves them.
struct RiderTest : ::testing::Test {
    RiderArena arena;
    RiderTest() {
        // The frame has to come first, so that setup is over before the bots are moved. They then
        // stand at x 31 to 33 and z 30, more than 40 units from the origin and far out of
        // targeting range.
        arena.Frames(1);
        for (int slot = 1; slot < 4; ++slot) Park(arena.rider(slot), {30.0f + slot, 1, 30});
    }
    static void Park(EnemyMain& bot, Vec3 at) {
        // With nowMoving cleared, a bot does not walk away from the spot it is given.
        bot.nowMoving = false;
        RiderArena::PlaceMount(bot, at);
    }
};
}  // namespace

// --- target search ---

TEST_F(RiderTest, TargetingRangeIsInclusive) {
    struct Case {
        float distance;
        bool inRange;
    };
    for (const Case c : {Case{10, true}, Case{10.001f, false}, Case{0.5f, true}, Case{11.9f, false}}) {
        EnemyMain& player = arena.player();
        // An aimed target is kept while in range, so one left from the previous case would spoil
        // this one.
        player.aimingTarget = nullptr;
        Park(arena.rider(1), {c.distance, 1, 0});
        const Vec3 result = player.FindNearEnemy();
        EXPECT_EQ(player.canAttack, c.inRange) << c.distance;
        EXPECT_EQ(static_cast<bool>(player.aimingTarget), c.inRange) << c.distance;
        if (c.inRange) {
            EXPECT_EQ(result, Vec3(c.distance, 1, 0));
        } else {
            EXPECT_EQ(result, RiderArena::MountPosition(player));
            EXPECT_FALSE(player.AimLineShown());
        }
        // A failed search still leaves the measured distance, capped at 12: the bot at 11.9 is no
        // target, yet distanc reads 11.9. The other bots stand beyond the cap and do not affect
        // it.
        EXPECT_FLOAT_EQ(player.distanc, c.inRange ? c.distance : std::min(c.distance, 12.0f));
    }
}

TEST_F(RiderTest, EqualDistancesGoToTheEarlierRosterSlot) {
    // Parked out of slot order on purpose: all three are 6 units away, and slot 1 must win by its
    // place in the roster, not by being placed first.
    Park(arena.rider(2), {0, 1, 6});
    Park(arena.rider(1), {0, 1, -6});
    Park(arena.rider(3), {6, 1, 0});
    EXPECT_EQ(arena.player().FindNearEnemy(), Vec3(0, 1, -6));
    EXPECT_EQ(arena.player().aimingTarget.Get(), arena.rider(1).chicken.Get());
}

TEST_F(RiderTest, AimedTargetStaysWhileInRange) {
    EnemyMain& player = arena.player();
    Park(arena.rider(2), {9, 1, 0});
    player.FindNearEnemy();
    const float measured = player.distanc;
    // Rider 1 is now closer, at 3 against 9, but the aim stays on rider 2 and distanc still reads
    // 9.
    Park(arena.rider(1), {3, 1, 0});
    arena.rider(2).aLive = false;  // the aimed rider's own state is not consulted
    EXPECT_EQ(player.FindNearEnemy(), Vec3(9, 1, 0));
    EXPECT_FLOAT_EQ(player.distanc, measured);
    // Past the range of 10 the kept target is dropped and a new search finds rider 1 at 3.
    Park(arena.rider(2), {10.5f, 1, 0});
    EXPECT_EQ(player.FindNearEnemy(), Vec3(3, 1, 0));
}

TEST_F(RiderTest, DownRidersAndHiddenMountsAreNoTargets) {
    EnemyMain& player = arena.player();
    Park(arena.rider(1), {2, 1, 0});
    Park(arena.rider(2), {4, 1, 0});
    Park(arena.rider(3), {6, 1, 0});
    // The nearest bot is down and the second one's mount is hidden, so the search has to pass over
    // both and take the one at 6.
    arena.rider(1).aLive = false;
    arena.rider(2).chicken->SetActive(false);
    EXPECT_EQ(player.FindNearEnemy(), Vec3(6, 1, 0));
    // A hidden mount is dropped even as the sticky target.
    arena.rider(3).chicken->SetActive(false);
    EXPECT_EQ(player.FindNearEnemy(), RiderArena::MountPosition(player));
    EXPECT_FALSE(player.canAttack);
}

// --- bounds ---

TEST_F(RiderTest, BordersFreezeOnlyTheAxisOnOrPastThem) {
    struct Case {
        Vec3 target;
        Vec3 expected;
    };
    EnemyMain& player = arena.player();
    // The mount's own x and z are what a blocked axis falls back to. A target of (40, 5) becomes
    // (1, 5): x is on the border and stays at 1, while z is free to change.
    RiderArena::PlaceMount(player, {1, 1, 2});
    for (const Case c : {Case{{40, 1, 5}, {1, 1, 5}}, Case{{-40, 1, 5}, {1, 1, 5}}, Case{{39.9f, 1, 40}, {39.9f, 1, 2}},
                         Case{{-41, 1, -41}, {1, 1, 2}}, Case{{-39.9f, 1, 39.9f}, {-39.9f, 1, 39.9f}}}) {
        player.aab = c.target;
        player.CheckPositionOfPlayer();
        EXPECT_EQ(player.aab, c.expected) << c.target.x << "," << c.target.z;
    }
}

TEST(RiderTutorialBounds, FixedNumbersWhateverTheBorderObjects) {
    ArenaConfig config;
    config.tutorial = true;
    // These border objects stand at 5, yet a target of x 56.9 passes below. In the tutorial x
    // freezes at 57 and -63, and z at 43.75 and -6, with the limits themselves counted as outside.
    config.lo = {-5, 0, -5};
    config.hi = {5, 0, 5};
    RiderArena arena(config);
    arena.Frames(1);
    EnemyMain& player = arena.player();
    ASSERT_TRUE(player.tutorial);
    RiderArena::PlaceMount(player, {0, 1, 0});
    struct Case {
        Vec3 target;
        Vec3 expected;
    };
    for (const Case c : {Case{{56.9f, 1, 43.7f}, {56.9f, 1, 43.7f}}, Case{{57, 1, 10}, {0, 1, 10}},
                         Case{{-63, 1, -6}, {0, 1, 0}}, Case{{-62.9f, 1, 43.75f}, {-62.9f, 1, 0}}}) {
        player.aab = c.target;
        player.CheckPositionOfPlayer();
        EXPECT_EQ(player.aab, c.expected) << c.target.x << "," << c.target.z;
    }
}

// --- steering ---

TEST_F(RiderTest, StickDeflectionMovesAtMostSpeedTimesDelta) {
    EnemyMain& player = arena.player();
    RiderArena::PlaceMount(player, {0, 1, 0});
    arena.Press();
    arena.Stick(1, 0);
    arena.Frames(1);
    EXPECT_TRUE(player.moveIt);
    // Full deflection has length 1, longer than one step, so the step of speed times kFrame sets
    // the distance.
    EXPECT_NEAR(RiderArena::MountPosition(player).x, player.speed * kFrame, 1e-5f);
    EXPECT_NEAR(player.chicken->transform().Rotation().YawDegrees(), 90, 1e-3f);
    // A deflection smaller than a step moves only by the deflection.
    arena.Stick(0, 0.05f);
    const Vec3 before = RiderArena::MountPosition(player);
    arena.Frames(1);
    EXPECT_NEAR(RiderArena::MountPosition(player).z - before.z, 0.05f, 1e-5f);
}

TEST_F(RiderTest, CentredStickStandsStillAndKeepsHeading) {
    EnemyMain& player = arena.player();
    RiderArena::PlaceMount(player, {0, 1, 0});
    player.chicken->transform().SetRotation(Quat::AxisAngle(Vec3::Up(), 45));
    Park(arena.rider(1), {0, 1, 5});
    arena.Press();
    arena.Stick(0, 0);
    arena.Frames(3);
    EXPECT_EQ(RiderArena::MountPosition(player), Vec3(0, 1, 0));
    // A centred stick gives no direction to turn toward, so the heading of 45 degrees must
    // survive, even with a target straight ahead.
    EXPECT_NEAR(player.chicken->transform().Rotation().YawDegrees(), 45, 1e-3f);
    EXPECT_TRUE(player.canAttack);
    EXPECT_TRUE(player.AimLineShown());
    EXPECT_EQ(player.lineRenderer->points[1], Vec3(0, 1.5f, 5));
    EXPECT_TRUE(player.chicken->transform().Rotation().IsFinite());
}

TEST_F(RiderTest, ReleaseWithoutTargetStartsNoDash) {
    EnemyMain& player = arena.player();
    arena.Press();
    arena.Stick(0, 0);
    arena.Frames(1);
    // The release below proves something only if no target was found before it.
    ASSERT_FALSE(player.canAttack);
    arena.Release();
    arena.Frames(1);
    EXPECT_FALSE(player.moveIt);
    EXPECT_FALSE(player.lastCoroutine);
    EXPECT_FALSE(player.sword->enabled());
}

// --- bot wandering ---

TEST_F(RiderTest, BotTurnsAtMostFiveHundredDegreesPerSecondAndWalksToItsPoint) {
    EnemyMain& bot = arena.rider(1);
    bot.StopAllRoutines();  // no strike loop in the way
    RiderArena::PlaceMount(bot, {0, 1, 0});
    bot.chicken->transform().SetRotation(Quat::Identity());
    bot.V3newPos = {-20, 1, 0};  // 90 degrees to the left
    bot.nowMoving = true;
    bot.timer = 0;
    bot.movingTimer = 100;
    arena.Frames(1);
    EXPECT_NEAR(bot.angle, 90, 1e-2f);
    // A 90 degree turn at 500 degrees per second takes 0.18 seconds, and one frame completes
    // kFrame / 0.18 of it.
    EXPECT_NEAR(bot.donePercentage, kFrame / (90.0f / 500), 1e-4f);
    arena.Frames(20);
    // Yaw is read from 0 to 360, so 90 degrees to the left comes out as 270.
    EXPECT_NEAR(bot.chicken->transform().Rotation().YawDegrees(), 270, 1e-2f);
}

TEST_F(RiderTest, BotOnItsPointTurnsByNothingAndStaysFinite) {
    EnemyMain& bot = arena.rider(1);
    bot.StopAllRoutines();
    RiderArena::PlaceMount(bot, {3, 1, 3});
    bot.chicken->transform().SetRotation(Quat::AxisAngle(Vec3::Up(), 30));
    bot.V3newPos = {3, 1, 3};
    bot.nowMoving = true;
    bot.timer = 0;
    bot.movingTimer = 100;
    arena.Frames(1);
    // With no angle to turn, the turn time is 0 and would be a divisor of zero. The share done
    // must read 1 instead.
    EXPECT_EQ(bot.donePercentage, 1);
    EXPECT_TRUE(bot.chicken->transform().Rotation().IsFinite());
    EXPECT_NEAR(bot.chicken->transform().Rotation().YawDegrees(), 30, 1e-3f);
    EXPECT_EQ(bot.timer, 0);  // reached: a new leg begins
    EXPECT_NE(bot.V3newPos, Vec3(3, 1, 3));
}

// --- end of the match ---

TEST_F(RiderTest, WinStopsEveryRiderEveryFrame) {
    // Lances are switched on first, so that the win has something to switch off.
    for (int slot = 0; slot < 4; ++slot) arena.rider(slot).sword->SetEnabled(true);
    arena.rider(2).aLive = false;  // a rider that is down keeps its lance as it lies
    arena.controller().gameState = GameState::Win;
    for (int frame = 0; frame < 3; ++frame) {
        // Both flags are raised again before each frame, so stopping the riders once at the moment
        // of the win would not pass.
        arena.rider(1).nowMoving = true;
        arena.player().moveIt = true;
        arena.Frames(1);
        for (int slot = 0; slot < 4; ++slot) {
            EnemyMain& r = arena.rider(slot);
            EXPECT_FALSE(r.nowMoving);
            EXPECT_FALSE(r.moveIt);
            EXPECT_FALSE(r.canAttack);
            EXPECT_EQ(r.horseAnimator->GetFloat("Speed_f"), 0);
            EXPECT_TRUE(r.horseAnimator->GetBool("Eat_b"));
            EXPECT_FALSE(r.IsRunning(r.StrikeChain()));
            EXPECT_EQ(r.sword->enabled(), slot == 2) << slot;
        }
    }
}

TEST_F(RiderTest, MenuFreezesTheRiders) {
    EnemyMain& bot = arena.rider(1);
    RiderArena::PlaceMount(bot, {0, 1, 0});
    bot.V3newPos = {10, 1, 0};
    bot.nowMoving = true;
    bot.timer = 0;
    bot.movingTimer = 100;
    arena.controller().gameState = GameState::Menu;
    arena.Frames(5);
    EXPECT_EQ(RiderArena::MountPosition(bot), Vec3(0, 1, 0));
}
