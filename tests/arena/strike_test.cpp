/*
 * Follows the lance strike from both sides: the player's, started by lifting the finger, and the
 * bots', run by a repeating routine of wandering, aiming, dashing and rearming. The fixture stops
 * the bots' routines and parks them far off, so that each test places just the riders it needs.
 * The tests then advance frames and read the mount's position, the lance's enabled flag and the
 * routine handles. The dash and the lance window end separately, so they are checked separately.
 */
#include <gtest/gtest.h>

#include "support/rider_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {
using GameState = PlayerController::GameState;

struct StrikeTest : ::testing::Test {
    RiderArena arena;
    StrikeTest() {
        // One frame runs before the bots are quieted, so routines started during it are stopped as
        // well. The bots end up at x 31 to 33 and z 30, over 40 units from the origin.
        arena.Frames(1);
        for (int slot = 1; slot < 4; ++slot) Quiet(arena.rider(slot), {30.0f + slot, 1, 30});
    }
    // A bot without its strike loop, parked.
    static void Quiet(EnemyMain& bot, Vec3 at) {
        bot.StopAllRoutines();
        // Cleared by hand, because a routine stopped in the middle of its wander can no longer do
        // it.
        bot.nowMoving = false;
        RiderArena::PlaceMount(bot, at);
    }
    // Hold the finger with the stick centred, so the player aims without moving.
    void Aim() {
        // Sets up the aim that a later Release acts on: the frame at the end lets the player see
        // the held finger and pick a target. Tests place the target before calling this.
        arena.Press();
        arena.Stick(0, 0);
        arena.Frames(1);
    }
};
}  // namespace

TEST_F(StrikeTest, ReleaseDashesLevelTowardTheAimedRider) {
    EnemyMain& player = arena.player();
    // The target's height of 3 must not tilt the dash: the mount has to finish at its own height
    // of 1, near (0, 1, 6).
    RiderArena::PlaceMount(arena.rider(1), {0, 3, 6});  // higher than the mount
    Aim();
    ASSERT_TRUE(player.canAttack);
    arena.Release();
    // The release takes effect in the next frame, where the dash routine, the open lance and the
    // particles must all be present together.
    arena.Frames(1);
    EXPECT_TRUE(player.IsRunning(player.lastCoroutine));
    EXPECT_TRUE(player.sword->enabled());
    EXPECT_TRUE(player.particleSystem->IsPlaying());
    EXPECT_FALSE(player.moveIt);
    EXPECT_FALSE(player.aimingTarget);
    arena.Frames(60);
    const Vec3 end = RiderArena::MountPosition(player);
    EXPECT_EQ(end.y, 1);
    EXPECT_LE(Distance(end, {0, 1, 6}), kReachedDistance);
    EXPECT_FALSE(player.IsRunning(player.lastCoroutine));
    EXPECT_FALSE(player.sword->enabled());  // the 0.7-second window is over
}

TEST_F(StrikeTest, NewPressStopsTheDashButNotTheLanceWindow) {
    EnemyMain& player = arena.player();
    RiderArena::PlaceMount(arena.rider(1), {0, 1, 9});
    Aim();
    arena.Release();
    // Ten frames leave the dash under way, between its start and the target at z 9, so the new
    // press has something to stop.
    arena.Frames(10);
    arena.Press();
    arena.Frames(1);
    const Vec3 stopped = RiderArena::MountPosition(player);
    EXPECT_GT(stopped.z, 1);
    EXPECT_LT(stopped.z, 9);
    // About 21 frames after the release, some 0.35 seconds, the lance is still open although the
    // mount stands still. Thirty more frames bring it to about 0.85 seconds, past the 0.7-second
    // window.
    arena.Frames(10);
    EXPECT_EQ(RiderArena::MountPosition(player), stopped);
    EXPECT_TRUE(player.sword->enabled());
    arena.Frames(30);
    EXPECT_FALSE(player.sword->enabled());
}

TEST_F(StrikeTest, ReleaseAfterTheTargetLeftStillSwingsInPlace) {
    EnemyMain& player = arena.player();
    RiderArena::PlaceMount(arena.rider(1), {0, 1, 5});
    Aim();
    arena.Press();  // nothing more: keep holding
    // No frame runs between this move and the release, so the release acts on an aim whose target
    // is already 25 units away.
    RiderArena::PlaceMount(arena.rider(1), {0, 1, 25});
    player.canAttack = true;
    arena.Release();
    arena.Frames(1);
    EXPECT_TRUE(player.sword->enabled());
    arena.Frames(5);
    EXPECT_EQ(RiderArena::MountPosition(player), Vec3(0, 1, 0));
    // With nobody to dash at, the direction may have zero length, and normalising that would put
    // NaN into the rotation.
    EXPECT_TRUE(player.chicken->transform().Rotation().IsFinite());
}

TEST_F(StrikeTest, ARiderThatIsDownNeverDashes) {
    EnemyMain& player = arena.player();
    RiderArena::PlaceMount(arena.rider(1), {0, 1, 5});
    Aim();
    ASSERT_TRUE(player.canAttack);
    // Cleared after the aim has succeeded, so that being down is the one thing that can hold the
    // dash back.
    player.aLive = false;
    arena.Release();
    arena.Frames(2);
    EXPECT_FALSE(player.lastCoroutine);
    EXPECT_FALSE(player.sword->enabled());
    // Nor does a bot whose strike resumes after its knock-out.
    EnemyMain& bot = arena.rider(2);
    bot.aLive = false;
    // A handle that tests false means that no routine was left running, so MoveTo gave up at its
    // start and never opened the lance.
    EXPECT_FALSE(bot.StartRoutine(bot.MoveTo({0, 1, 0}, 10)));
    EXPECT_FALSE(bot.sword->enabled());
}

TEST_F(StrikeTest, StruckDuringItsDashTheRiderStopsAtTheNextStep) {
    EnemyMain& player = arena.player();
    RiderArena::PlaceMount(arena.rider(1), {0, 1, 9});
    Aim();
    arena.Release();
    arena.Frames(5);
    // Going down between frames is noticed by the dash at its next step; after that one frame the
    // position must not change at all.
    player.aLive = false;
    arena.Frames(1);
    const Vec3 at = RiderArena::MountPosition(player);
    arena.Frames(5);
    EXPECT_EQ(RiderArena::MountPosition(player), at);
}

TEST_F(StrikeTest, BotCycleWandersAimsDashesAndRearms) {
    // Frames of 0.03 s: the aim takes the first count of steps whose sum passes 0.4, 14.
    constexpr float dt = 0.03f;
    EnemyMain& bot = arena.rider(1);
    RiderArena::PlaceMount(bot, {0, 1, 5});
    bot.speed = 0;  // wandering in place keeps the player in range
    RiderArena::PlaceMount(arena.player(), {0, 1, 0});
    arena.Frames(1, dt);  // the cycle takes its aim step from the frame it starts in
    const double start = GameTime();
    // The argument 2 caps the random wander, which is why movingTimer is checked against 0.2 to
    // 2.0 below.
    bot.StartRoutine(bot.WaitForStrike(2));
    const float wander = bot.movingTimer;
    EXPECT_TRUE(bot.nowMoving);
    EXPECT_GE(wander, 0.2f);
    EXPECT_LE(wander, 2.0f);

    double aimBegan = -1, dashBegan = -1, rearmed = -1, wanderAgain = -1;
    RoutineHandle firstChain = bot.StrikeChain();
    // 200 frames are 6 seconds. The longest cycle expected here is 2 of wander, 0.42 of aim and 1
    // until the rearm, so the limit is reached only if the cycle hangs.
    for (int frame = 0; frame < 200 && (wanderAgain < 0 || rearmed < 0); ++frame) {
        arena.Frames(1, dt);
        const double t = GameTime() - start;
        if (aimBegan < 0 && !bot.nowMoving) aimBegan = t;
        if (dashBegan < 0 && bot.sword->enabled()) dashBegan = t;
        if (rearmed < 0 && bot.StrikeChain() != firstChain) rearmed = t;
        // nowMoving is also true during the first wander, so it counts as a new one only after the
        // dash has been seen.
        if (dashBegan >= 0 && wanderAgain < 0 && bot.nowMoving) wanderAgain = t;
    }
    EXPECT_NEAR(aimBegan, wander, dt + 1e-4);
    // 13 steps of 0.03 make 0.39, short of 0.4, and 14 make 0.42. Events are seen only at the end
    // of a frame, so each time may be off by one frame.
    EXPECT_NEAR(dashBegan - aimBegan, 14 * dt, dt + 1e-4);
    // Wandering resumes 0.7 seconds after the dash, but the new chain replaces the old one only
    // after 1 second, so the loop above waits for both.
    EXPECT_NEAR(rearmed - dashBegan, 2 * 0.5, dt + 1e-4);
    EXPECT_NEAR(wanderAgain - dashBegan, 0.7, dt + 1e-4);
}

TEST_F(StrikeTest, BotWithoutTargetRestartsItsCycleAtOnce) {
    EnemyMain& bot = arena.rider(1);
    bot.speed = 0;
    // More than 40 units from the player at the origin, and further still from the parked bots.
    RiderArena::PlaceMount(bot, {-30, 1, -30});
    bot.StartRoutine(bot.WaitForStrike(0.2f));
    arena.Frames(20);  // past the wander: nobody in range
    EXPECT_TRUE(bot.IsRunning(bot.StrikeChain()));
    EXPECT_FALSE(bot.sword->enabled());
    EXPECT_TRUE(bot.nowMoving);  // the new cycle wanders again
}

TEST_F(StrikeTest, PrepareRiderKeepsExactlyOneStrikeChain) {
    EnemyMain& bot = arena.rider(1);
    bot.PrepareRider();
    const RoutineHandle first = bot.StrikeChain();
    // Taken with one chain running. If PrepareRider left old chains behind, the five calls below
    // would raise this count.
    const std::size_t pending = arena.scene().Routines().PendingCount();
    for (int i = 0; i < 5; ++i) bot.PrepareRider();
    EXPECT_FALSE(bot.IsRunning(first));
    EXPECT_TRUE(bot.IsRunning(bot.StrikeChain()));
    EXPECT_EQ(arena.scene().Routines().PendingCount(), pending);
}

TEST_F(StrikeTest, AZeroFrameDeltaCannotStallTheAim) {
    EnemyMain& bot = arena.rider(1);
    RiderArena::PlaceMount(bot, {0, 1, 5});
    bot.speed = 0;
    RiderArena::PlaceMount(arena.player(), {0, 1, 0});
    // The aim adds up the frame delta that was current when the cycle began. Adding zero would
    // never pass 0.4, so this frame sets up exactly that case.
    arena.Frames(1, 0.0f);
    ASSERT_EQ(FrameDelta(), 0.0f);
    bot.StartRoutine(bot.WaitForStrike(0.3f));
    bool dashed = false;
    // 120 frames are about 2 seconds, ample for a wander of at most 0.3 and the aim after it.
    for (int frame = 0; frame < 120 && !dashed; ++frame) {
        arena.Frames(1);
        dashed = bot.sword->enabled();
    }
    EXPECT_TRUE(dashed);
}

TEST_F(StrikeTest, ACycleStartedOutsideTheMatchEndsTheChain) {
    EnemyMain& bot = arena.rider(1);
    arena.controller().gameState = GameState::Menu;
    EXPECT_FALSE(bot.StartRoutine(bot.WaitForStrike(2)));
    // The state goes back to Start for the second call, so that only being down can refuse the
    // cycle.
    bot.aLive = false;
    arena.controller().gameState = GameState::Start;
    EXPECT_FALSE(bot.StartRoutine(bot.WaitForStrike(2)));
}

TEST_F(StrikeTest, AnimationEventsSetBodySpeedAndCloseTheLance) {
    EnemyMain& player = arena.player();
    StopAnim* events = player.player->GetComponent<StopAnim>();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(player.playerAnimator->speed, 0.75f);
    // Opened by hand, so that FinishAttack has something to close and WaikUp can be seen to leave
    // it open.
    player.sword->SetEnabled(true);
    EXPECT_TRUE(events->OnAnimationEvent("AnimSlow"));
    EXPECT_EQ(player.playerAnimator->speed, 0.1f);
    EXPECT_TRUE(events->OnAnimationEvent("AnimHury"));
    EXPECT_EQ(player.playerAnimator->speed, 1.0f);
    EXPECT_TRUE(events->OnAnimationEvent("WaikUp"));
    EXPECT_TRUE(player.sword->enabled());
    EXPECT_TRUE(events->OnAnimationEvent("FinishAttack"));
    EXPECT_FALSE(player.sword->enabled());
    // An unknown event name is answered with false, while the four names above return true.
    EXPECT_FALSE(events->OnAnimationEvent("Unknown"));
}
