#include <gtest/gtest.h>

#include <cmath>

#include "arena/Scores.h"
#include "support/rider_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {
struct HitTest : ::testing::Test {
    RiderArena arena;
    HitTest() {
        arena.Frames(1);
        for (int slot = 1; slot < 4; ++slot) {
            EnemyMain& bot = arena.rider(slot);
            bot.StopAllRoutines();
            bot.nowMoving = false;
            RiderArena::PlaceMount(bot, {6.0f * slot, 1, 4});
        }
    }
    // The engine's delivery of `striker`'s lance entering `victim`'s hit volume.
    void Touch(EnemyMain& victim, EnemyMain& striker) {
        arena.scene().DeliverTrigger(victim.mainCollider->Object(), *striker.sword.Get(), true);
    }
    int LiveRiders() {
        std::vector<EnemyMain*> riders;
        arena.scene().FindObjectsOfType(riders);
        return static_cast<int>(riders.size());
    }
};
}  // namespace

TEST_F(HitTest, ZeroPointKnockOutRunsInFull) {
    EnemyMain& bot = arena.rider(1);
    EnemyMain& player = arena.player();
    const std::string name = bot.nameText->text;
    const Rgba colour = bot.nameColor;
    const int model = bot.model;
    player.sword->SetEnabled(true);
    Touch(bot, player);

    EXPECT_FALSE(bot.aLive);
    EXPECT_EQ(player.scores, 0);
    EXPECT_EQ(bot.scores, 0);
    EXPECT_FALSE(bot.mainCollider->enabled());
    EXPECT_FALSE(bot.playerAnimator->enabled());
    EXPECT_EQ(bot.player->transform().Parent(), nullptr);
    for (auto& rb : bot.rbs) EXPECT_FALSE(rb->isKinematic());
    for (auto& c : bot.colls) EXPECT_FALSE(c->isTrigger());
    EXPECT_TRUE(bot.mainCollider->isTrigger());
    EXPECT_FALSE(bot.circleParrent->activeSelf());
    EXPECT_TRUE(bot.horseAnimator->GetBool("Eat_b"));
    // The dropped lance can never strike again and falls loose.
    SceneObject& lance = bot.sword->Object();
    EXPECT_EQ(lance.tag, "Hit");
    EXPECT_EQ(lance.transform().Parent(), nullptr);
    EXPECT_TRUE(bot.sword->enabled());
    EXPECT_FALSE(bot.sword->isTrigger());
    EXPECT_TRUE(lance.GetComponent<Rigidbody>()->useGravity());
    EXPECT_FALSE(lance.GetComponent<Rigidbody>()->isKinematic());

    // Two seconds later the roster puts a fresh rider in the same slot.
    arena.Frames(static_cast<int>(2.0f / kFrame) + 1);
    EnemyMain& fresh = arena.rider(1);
    EXPECT_NE(&fresh, &bot);
    EXPECT_TRUE(fresh.aLive);
    EXPECT_EQ(fresh.index, 1);
    EXPECT_EQ(fresh.nameText->text, name);
    EXPECT_EQ(fresh.nameColor, colour);
    EXPECT_EQ(fresh.model, model);
    EXPECT_EQ(LiveRiders(), 4);
}

TEST_F(HitTest, SevenPointKnockOutMovesScoreSpeedAndPopup) {
    EnemyMain& bot = arena.rider(2);
    EnemyMain& player = arena.player();
    bot.scores = 7;
    const float base = player.cashSpeed;
    Touch(bot, player);
    EXPECT_EQ(bot.scores, 0);
    EXPECT_EQ(player.scores, 7);
    // 7 % of the base speed, and 5 % more when the player's random upgrade drew speed.
    const float gain = (player.speed - base) / base;
    EXPECT_TRUE(std::abs(gain - 0.07f) < 1e-5f || std::abs(gain - 0.12f) < 1e-5f) << gain;
    EffectPools& pools = arena.pools();
    ASSERT_FALSE(pools.scorePrefabs.empty());
    SceneObject* popup = pools.scorePrefabs[0].Get();
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(popup->GetComponent<ScoresFly>()->scoreText->text, "+ 7");
    EXPECT_TRUE(arena.controller().SkillsRunning());
}

TEST_F(HitTest, AfterTheWinALiveLanceKnocksNobodyOut) {
    EnemyMain& bot = arena.rider(2);
    EnemyMain& player = arena.player();
    bot.scores = 7;
    player.sword->SetEnabled(true);
    arena.controller().Winner();
    // The first physics step after the winner is named still delivers the lance's contact.
    Touch(bot, player);
    EXPECT_TRUE(bot.aLive);
    EXPECT_EQ(bot.scores, 7);
    EXPECT_EQ(player.scores, 0);
    // And nothing moves points by the board's own entry either.
    Scores::Instance()->DecreaseScores(bot, player);
    Scores::Instance()->IncreaseScores(3, player);
    EXPECT_EQ(bot.scores, 7);
    EXPECT_EQ(player.scores, 0);
}

TEST_F(HitTest, ContactsThatDoNotCount) {
    EnemyMain& bot = arena.rider(1);
    EnemyMain& other = arena.rider(2);
    // Its own lance.
    Touch(bot, bot);
    EXPECT_TRUE(bot.aLive);
    // A collider that is not a lance.
    arena.scene().DeliverTrigger(bot.mainCollider->Object(), *other.mainCollider.Get(), true);
    EXPECT_TRUE(bot.aLive);
    // A dropped lance.
    other.sword->Object().tag = "Hit";
    Touch(bot, other);
    EXPECT_TRUE(bot.aLive);
}

TEST_F(HitTest, MutualStrikeDownsOnlyTheFirstReported) {
    EnemyMain& bot = arena.rider(1);
    EnemyMain& player = arena.player();
    Touch(bot, player);
    Touch(player, bot);
    EXPECT_FALSE(bot.aLive);
    EXPECT_TRUE(player.aLive);
}

TEST_F(HitTest, NeverKnockedOutTwiceBeforeTheReplacement) {
    EnemyMain& bot = arena.rider(1);
    EnemyMain& player = arena.player();
    EnemyMain& second = arena.rider(2);
    bot.scores = 5;
    // Two live lances reach the same rider in one physics step.
    Touch(bot, player);
    Touch(bot, second);
    bot.HitIn(second);
    EXPECT_EQ(player.scores, 5);
    EXPECT_EQ(second.scores, 0);
    arena.Frames(static_cast<int>(2.5f / kFrame));
    EXPECT_EQ(LiveRiders(), 4);
    EXPECT_EQ(arena.rider(1).index, 1);
    EXPECT_TRUE(arena.rider(1).aLive);
}

TEST_F(HitTest, LanceDroppedDuringItsWindowKeepsItsCollider) {
    EnemyMain& bot = arena.rider(1);
    bot.AnimateHit();
    ASSERT_TRUE(bot.sword->enabled());
    Touch(bot, arena.player());
    arena.Frames(static_cast<int>(0.8f / kFrame));
    EXPECT_TRUE(bot.sword->enabled());
    EXPECT_FALSE(bot.sword->isTrigger());
}

TEST_F(HitTest, PlayerKnockedOutGetsReviveAndCameraFollowsTheBody) {
    EnemyMain& player = arena.player();
    EnemyMain& bot = arena.rider(1);
    CameraFollow& camera = arena.camera();
    camera.offset = camera.offset + Vec3{0, 3, 0};
    Touch(player, bot);
    EXPECT_EQ(camera.offset, camera.CashOffset());
    EXPECT_EQ(player.v3LastTransformPosition, RiderArena::MountPosition(player));
    EXPECT_EQ(camera.player.Get(), player.chicken.Get());
    arena.Frames(static_cast<int>(0.5f / kFrame) + 1);
    EXPECT_EQ(camera.player.Get(), player.player.Get());
    EXPECT_FALSE(arena.revive->activeSelf());
    arena.Frames(static_cast<int>(1.0f / kFrame) + 1);
    EXPECT_TRUE(arena.revive->activeSelf());
    // The match does not stop for the player's knock-out.
    EXPECT_EQ(arena.controller().gameState, PlayerController::GameState::Start);
}

TEST_F(HitTest, NameLabelFliesWithTheBody) {
    EnemyMain& bot = arena.rider(3);
    SceneObject& holder = *bot.nameText->Object().transform().Parent();
    Touch(bot, arena.player());
    // On the torso: the body on the ragdoll's root, which the limbs hang from.
    ASSERT_NE(bot.player->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(holder.transform().Parent(), bot.player.Get());
}

TEST_F(HitTest, ALiveLanceReachingAHitVolumeKnocksOut) {
    // The physics world delivers the contact: the player's dash runs into a standing bot.
    EnemyMain& player = arena.player();
    EnemyMain& bot = arena.rider(1);
    RiderArena::PlaceMount(bot, {0, 1, 6});
    arena.Press();
    arena.Stick(0, 0);
    arena.Frames(1);
    arena.Release();
    arena.Frames(40);
    EXPECT_FALSE(bot.aLive);
    EXPECT_TRUE(player.aLive);
    // The thrown body leaves the mount and falls.
    const float start = bot.player->transform().Position().y;
    arena.Frames(30);
    EXPECT_NE(bot.player->transform().Position().y, start);
}
