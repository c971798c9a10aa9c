/*
 * Runs short matches in a simulated arena and checks how the controller ends them, offers a
 * revive, grants upgrades, shows streak banners, switches scenes and hands out pooled effects. A
 * test calls the controller or knocks a rider down directly, then advances frames, because pop-ups
 * open and close over simulated time and not inside the call. Cases that need a fresh match or a
 * tutorial setup build their own RiderArena, while the others use the fixture's arena, which has
 * already run one frame.
 */
#include <gtest/gtest.h>

#include "support/rider_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {
using GameState = PlayerController::GameState;

struct MatchTest : ::testing::Test {
    RiderArena arena;
    MatchTest() { arena.Frames(1); }
    // The cast drops the fraction and the extra frame makes up for it, so at least s seconds pass.
    // Use it to get past a delay, not to stop just short of one.
    void Seconds(float s) { arena.Frames(static_cast<int>(s / kFrame) + 1); }
};
}  // namespace

TEST_F(MatchTest, CreationPreparesTheScene) {
    PlayerController& pc = arena.controller();
    EXPECT_EQ(Time().targetFrameRate, 60);
    EXPECT_FALSE(Input().multiTouchEnabled);
    EXPECT_EQ(pc.gameState, GameState::Start);
    EXPECT_FALSE(arena.winPopup->activeSelf());
    EXPECT_FALSE(arena.revive->activeSelf());
    EXPECT_FALSE(arena.skillsPopUp->activeSelf());
    for (auto& banner : arena.banners) EXPECT_FALSE(banner->activeSelf());
    // Full alpha, so the label can be read as soon as its pop-up is switched on.
    EXPECT_EQ(pc.skillText->color.a, 1);
    // Ten clones per pool is the size that the wrap-around test further down depends on.
    EXPECT_EQ(arena.pools().destroingObjects.size(), 10u);
    EXPECT_EQ(arena.pools().scorePrefabs.size(), 10u);
    EXPECT_EQ(pc.playerMain.Get(), &arena.player());
}

TEST_F(MatchTest, WinnerIsTheFirstRiderWithTheHighestScore) {
    struct Case {
        int scores[4];
        int winner;
    };
    // All zero gives slot 0, a tie at 5 between slots 1 and 2 goes to the lower slot, and a lone 3
    // in the last slot shows that the search reaches the end.
    for (const Case c : {Case{{0, 0, 0, 0}, 0}, Case{{1, 5, 5, 2}, 1}, Case{{0, 0, 0, 3}, 3}}) {
        RiderArena match;
        match.Frames(1);
        for (int slot = 0; slot < 4; ++slot) match.rider(slot).scores = c.scores[slot];
        match.controller().Winner();
        EXPECT_EQ(match.controller().gameState, GameState::Win);
        // The state changes inside Winner, but the pop-up comes later: still hidden here, and
        // showing once 0.1 seconds of frames have run.
        EXPECT_FALSE(match.winPopup->activeSelf());
        match.Frames(static_cast<int>(0.1f / kFrame) + 1);
        EXPECT_TRUE(match.winPopup->activeSelf());
        EXPECT_EQ(match.resultLabel->text, match.rider(c.winner).nameText->text);
        EXPECT_EQ(match.resultLabel->color, match.rider(c.winner).nameColor);
    }
}

TEST_F(MatchTest, NoRevivePopUpOnceTheMatchIsOver) {
    arena.player().HitIn(arena.rider(1));
    // One second falls inside the revive delay, so the win arrives while the revive pop-up is
    // still pending. The next second runs past the moment it would have appeared.
    Seconds(1.0f);
    arena.controller().Winner();
    Seconds(1.0f);
    EXPECT_TRUE(arena.winPopup->activeSelf());
    EXPECT_FALSE(arena.revive->activeSelf());
}

TEST(MatchRevive, ThePopUpWaitsTheReviveTimer) {
    // Three different waits show that the delay is read from playerReviveTimer and is not a fixed
    // time.
    for (const float wait : {1.5f, 0.5f, 3.0f}) {
        RiderArena arena;
        arena.Frames(1);
        arena.controller().playerReviveTimer = wait;
        std::vector<MatchEvent::Kind> told;
        // The listener is attached before the hit; otherwise KnockedOut would be missed and could
        // not be the first event recorded.
        Match::Current()->Listen([&told](const MatchEvent& e) { told.push_back(e.kind); });
        arena.player().HitIn(arena.rider(1));
        // Stops about 0.1 seconds early, then the 0.2 seconds below cross the deadline. For a wait
        // of 1.5 the pop-up is hidden at about 1.4 and showing at about 1.6.
        arena.Frames(static_cast<int>((wait - 0.1f) / kFrame));
        EXPECT_FALSE(arena.revive->activeSelf()) << wait;
        arena.Frames(static_cast<int>(0.2f / kFrame));
        EXPECT_TRUE(arena.revive->activeSelf()) << wait;
        arena.controller().ReviveClick();
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front(), MatchEvent::Kind::KnockedOut);
        // Only the first and last events are pinned, so other kinds may be reported between the
        // knockout and the revive.
        EXPECT_EQ(told.back(), MatchEvent::Kind::Revived) << wait;
    }
}

TEST_F(MatchTest, WinHidesAReviveAlreadyShown) {
    arena.player().HitIn(arena.rider(1));
    // Here the revive pop-up is already open when the win comes, the opposite order to
    // NoRevivePopUpOnceTheMatchIsOver. The ASSERT stops the test if it never opened, as the later
    // check would then prove nothing.
    Seconds(1.6f);
    ASSERT_TRUE(arena.revive->activeSelf());
    arena.controller().Winner();
    Seconds(0.1f);
    EXPECT_FALSE(arena.revive->activeSelf());
    EXPECT_TRUE(arena.winPopup->activeSelf());
}

TEST(MatchTutorial, WinnerAdvancesTheTutorialInsteadOfEndingTheMatch) {
    ArenaConfig config;
    config.tutorial = true;
    RiderArena arena(config);
    arena.Frames(1);
    Scores& board = *Scores::Instance();
    // A marker value: it stays 7 when Winner leaves the board alone and is overwritten when the
    // tutorial advances.
    board.needScoresForWin = 7;
    arena.tutorial->tutorialStep = 0;
    arena.controller().Winner();
    EXPECT_EQ(arena.tutorial->tutorialStep, 0);
    EXPECT_EQ(board.needScoresForWin, 7);
    // At step 0 Winner changed nothing. From step 1 it moves to step 2 and lifts the winning score
    // to 100500, and the match stays out of the Win state.
    arena.tutorial->tutorialStep = 1;
    arena.controller().Winner();
    EXPECT_EQ(arena.tutorial->tutorialStep, 2);
    EXPECT_EQ(board.needScoresForWin, 100500);
    EXPECT_NE(arena.controller().gameState, GameState::Win);
    arena.Frames(10);
    EXPECT_FALSE(arena.winPopup->activeSelf());
}

TEST_F(MatchTest, SceneSwitchesGoByTheNamesTheBuilderSets) {
    // Pairs a button method with the scene name field it reads, both as member pointers, so one
    // loop covers Restart and NextLevel.
    struct Case {
        void (PlayerController::*button)();
        std::string PlayerController::*target;
        const char* name;
        int index;
    };
    // A second arena at another index is reached by its name, not sent back to the first.
    for (const Case c : {Case{&PlayerController::Restart, &PlayerController::menuScene, "Start", 0},
                         Case{&PlayerController::NextLevel, &PlayerController::nextScene, "Arena", 2},
                         Case{&PlayerController::NextLevel, &PlayerController::nextScene, "Daily", 5}}) {
        RiderArena match;
        // Only indices 0 and 5 are registered here; the arena expected at index 2 comes from the
        // fixture itself.
        match.runtime.RegisterScene(0, "Start", [](Scene& s) { s.CreateObject("Name entry"); });
        match.runtime.RegisterScene(5, "Daily", [](Scene& s) { s.CreateObject("Daily arena"); });
        match.Frames(1);
        match.controller().*c.target = c.name;
        (match.controller().*c.button)();
        // The switch is given one frame to take effect before the active scene is read.
        match.Frames(1);
        EXPECT_EQ(match.runtime.ActiveScene()->BuildIndex(), c.index) << c.name;
    }
}

// --- upgrades and streaks ---

TEST_F(MatchTest, FourUpgradesOfEachKind) {
    PlayerController& pc = arena.controller();
    EnemyMain& player = arena.player();
    // Starting values are saved first, because the expectations below are ratios to them and not
    // absolute sizes.
    const float range = player.distanceTargeting;
    const Vec3 ring = player.circleParrent->transform().LocalScale();
    const Vec3 lance = player.sword->Object().transform().LocalScale();
    const float speed = player.speed;
    const float cameraStart = arena.camera().offset.y;
    for (int i = 0; i < 4; ++i) {
        pc.IncreaseAttackRange(5);
        pc.IncreaseWeaponLenght(20);
        pc.IncreaseSpeed(5);
    }
    Seconds(1.0f);
    // Range and ring compound: 1.05 to the fourth power is 1.21550625. Lance and speed add a share
    // of the starting value each time, so four steps give 1 + 4 * 0.2 = 1.8 and 1 + 4 * 0.05 =
    // 1.2.
    EXPECT_NEAR(player.distanceTargeting, range * 1.21550625f, 1e-4f);
    EXPECT_NEAR(player.circleParrent->transform().LocalScale().x, ring.x * 1.21550625f, 1e-4f);
    EXPECT_NEAR(player.sword->Object().transform().LocalScale().z, lance.z * 1.8f, 1e-4f);
    EXPECT_NEAR(player.speed, speed * 1.2f, 1e-4f);
    // Each climb rises 0.6 and less than one frame's step more.
    const float climbed = arena.camera().offset.y - cameraStart;
    // Four climbs of 0.6 make 2.4. The upper bound allows each climb to overshoot by one frame's
    // step, 3 * kFrame, and the 1e-4 covers float rounding.
    EXPECT_GE(climbed, 2.4f - 1e-4f);
    EXPECT_LT(climbed, 2.4f + 4 * 3 * kFrame + 1e-4f);
    // Speed is the last upgrade in each round, so its message is the one left on the label.
    EXPECT_EQ(pc.skillText->text, "Level up \n Move Speed +5%");
}

TEST_F(MatchTest, OnlyOneUpgradeWhileThePopUpIsUp) {
    PlayerController& pc = arena.controller();
    EnemyMain& player = arena.player();
    const float range = player.distanceTargeting;
    const float lance = player.sword->Object().transform().LocalScale().z;
    const float speed = player.speed;
    pc.ShowSkills();
    pc.ShowSkills();
    EXPECT_TRUE(arena.skillsPopUp->activeSelf());
    // Each comparison counts as 0 or 1, so the sum is the number of stats that moved. The test
    // doesn't depend on which upgrade was picked.
    const int changed = (player.distanceTargeting != range) + (player.sword->Object().transform().LocalScale().z != lance) +
                        (player.speed != speed);
    EXPECT_EQ(changed, 1);
    Seconds(1.5f);
    EXPECT_FALSE(arena.skillsPopUp->activeSelf());
    EXPECT_FALSE(pc.SkillsRunning());
}

TEST_F(MatchTest, StreakBannersShowOneAndHideIt) {
    PlayerController& pc = arena.controller();
    struct Case {
        int kills;
        int banner;
    };
    // The banner index is kills - 1, capped at 3, so 9 kills still show the last banner. No frames
    // run between cases, so each call must also hide the banner before it.
    for (const Case c : {Case{1, 0}, Case{3, 2}, Case{4, 3}, Case{9, 3}}) {
        pc.MegaKill(c.kills);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(arena.banners[i]->activeSelf(), i == c.banner) << c.kills;
    }
    Seconds(1.5f);
    for (auto& banner : arena.banners) EXPECT_FALSE(banner->activeSelf());
}

TEST(MatchTutorialUpgrade, MessageGoesToTheTutorialLabelAndThePopUpIsBrief) {
    ArenaConfig config;
    config.tutorial = true;
    RiderArena arena(config);
    arena.Frames(1);
    TextLabel& upper = arena.scene().CreateObject("Upper").AddComponent<TextLabel>();
    // Starts disabled, so the enabled check below proves that the upgrade itself switched the
    // label on.
    upper.SetEnabled(false);
    arena.tutorial->upperText = &upper;
    arena.controller().IncreaseSpeed(5);
    EXPECT_EQ(upper.text, "Level up \n Move Speed +5%");
    EXPECT_TRUE(upper.enabled());
    arena.controller().ShowSkills();
    // In the tutorial the pop-up is gone after about 0.1 seconds; the normal match test above
    // allows it 1.5.
    arena.Frames(static_cast<int>(0.1f / kFrame) + 1);
    EXPECT_FALSE(arena.skillsPopUp->activeSelf());
}

// --- effect pools ---

TEST_F(MatchTest, PoolsHandOutInTurnAndWrap) {
    EffectPools& pc = arena.pools();
    std::vector<SceneObject*> handed;
    // Eleven requests to a pool of ten: the last one gets the first object again, moved to x = 10,
    // and the counter stands at 11 - 10 = 1.
    for (int i = 0; i < 11; ++i) handed.push_back(pc.GetFromPullDestroingObjects({1.0f * i, 0, 0}, Rgba::Red()));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(handed[i], pc.destroingObjects[i].Get());
    EXPECT_EQ(handed[10], handed[0]);
    EXPECT_EQ(handed[0]->transform().Position(), Vec3(10, 0, 0));
    EXPECT_EQ(pc.countDest, 1);
    EXPECT_EQ(pc.countScor, 0);
    SceneObject* popup = pc.GetFromPullscorePrefabs({0, 2, 0}, Rgba::Red(), 1);
    EXPECT_EQ(popup->GetComponent<ScoresFly>()->scoreText->text, "+ 1");
    SceneObject* text = pc.GetFromPullscorePrefabsText({0, 2, 0}, Rgba::White(), "Wow");
    EXPECT_EQ(text->GetComponent<ScoresFly>()->scoreText->text, "Wow");
    // Number and text pop-ups draw from the same pool and share one counter, which the debris
    // requests left at 0.
    EXPECT_EQ(pc.countScor, 2);
    EXPECT_EQ(handed[3]->GetComponent<DestroingObject>()->destroingObjectRenderers[0]->color, Rgba::Red());
}
