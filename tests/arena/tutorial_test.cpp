/*
 * Plays the tutorial from its frozen first screen to the finish button and checks the step, the
 * game state and the text on show along the way. The fixture builds a rider arena, adds the
 * tutorial to it and lets a test begin at a chosen step. Steps advance through what happens in the
 * arena: a touch releases the start, leaving the start area, reaching the score target and having
 * an opponent in reach each move it on, and a knock-out jumps to step four, followed by the final
 * screen after a delay. The last test needs no scene and reads the hint texts directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "arena/Scores.h"
#include "content/TutorialContent.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Overlay.h"
#include "hud/IndicatorPanel.h"
#include "arena/Tutorial.h"
#include "support/rider_fixture.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using test::RiderArena;
using GameState = PlayerController::GameState;

namespace {

// The rider arena with the tutorial's content added as the tutorial arena adds it.
class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override { Log().quiet = true; }

    // Replaces the current arena, so a test can call it again in a loop and get a fresh one each
    // time. Two bots plus the player make riders 0 to 2.
    RiderArena& Open(int startStep = 0) {
        test::ArenaConfig config;
        config.bots = 2;
        // Both lookups are dereferenced unchecked, so this has to run once the riders and the
        // controller are in the scene. startStep is captured by value.
        config.extra = [startStep](Scene& s) {
            s.CreateObject("Indicators").AddComponent<IndicatorPanel>();
            EnemyMain* player = s.FindObjectOfType<EnemyMain>();
            Tutorial& t = content::AddTutorial(s, *player, *s.FindObjectOfType<PlayerController>());
            // Set while the scene is being built, before the first frame, so the tutorial starts
            // up already on this step.
            t.tutorialStep = startStep;
        };
        arena = std::make_unique<RiderArena>(config);
        return *arena;
    }
    Tutorial& guide() { return *arena->scene().FindObjectOfType<Tutorial>(); }
    GameState state() { return arena->controller().gameState; }
    std::string Instruction() { return guide().upperText->text; }
    bool FinishShown() { return guide().FinishButton()->Object().activeSelf(); }
    // True only with both bots active.
    bool BotsShown() { return arena->rider(1).Object().activeSelf() && arena->rider(2).Object().activeSelf(); }
    // Turns seconds into frames at 60 per second. Adding a half rounds to the nearest frame, so a
    // product that lands just under a whole number is not cut down by one.
    void Seconds(float s) { arena->Frames(static_cast<int>(s * 60 + 0.5f)); }
    // A bot strikes nobody: the player's lance knocks it out.
    void KnockOutBot() { arena->rider(1).HitIn(arena->player()); }

    // Declared before the arena and so destroyed after it: the data folder outlives everything
    // that may still use it.
    test::TempDataDir data;
    std::unique_ptr<RiderArena> arena;
};

TEST_F(TutorialTest, StartsFrozenOnTheFirstInstructionWithOpponentsHidden) {
    Open();
    arena->Frames(2);
    EXPECT_EQ(guide().tutorialStep, 0);
    EXPECT_EQ(state(), GameState::Menu);
    EXPECT_EQ(Instruction(), "Swipe and hold to move the character");
    EXPECT_TRUE(guide().upperText->enabled());
    EXPECT_FALSE(BotsShown());
    // Hidden bots are also made harmless, with no reach and no movement, so they cannot act before
    // the tutorial brings them in.
    EXPECT_FLOAT_EQ(arena->rider(1).distanceTargeting, 0);
    EXPECT_FALSE(arena->rider(1).nowMoving);
    EXPECT_FALSE(FinishShown());
    EXPECT_TRUE(guide().wayImage->activeSelf());
}

TEST_F(TutorialTest, WalksThroughEveryStepToTheFinishButton) {
    Open();
    arena->Frames(2);
    arena->Press();
    // A press is picked up by the next frame, hence one frame before the state is read.
    arena->Frames(1);
    EXPECT_EQ(state(), GameState::Start) << "the first touch releases the frozen start";
    arena->Release();

    // Step 0 -> 1: the player's mount rides out of the start area.
    RiderArena::PlaceMount(arena->player(), {30, 1, 0});
    // The mount is set down outside the area instead of ridden there, so frames have to run before
    // the exit is noticed.
    arena->Frames(3);
    EXPECT_EQ(guide().tutorialStep, 1);
    EXPECT_EQ(Instruction(), "Destroy objects to move faster");
    EXPECT_FALSE(guide().wayImage->activeSelf());
    EXPECT_EQ(state(), GameState::Start);

    // Step 1 -> 2: the score target is reached.
    arena->controller().Winner();
    // Winner is called directly in place of collecting points. In the tutorial it moves the step
    // on and leaves the state at Start, where an arena match would end.
    EXPECT_EQ(guide().tutorialStep, 2);
    EXPECT_EQ(Scores::Instance()->needScoresForWin, 100500);
    EXPECT_EQ(Instruction(), "Find an opponent");
    EXPECT_TRUE(BotsShown());
    EXPECT_TRUE(arena->player().circleParrent->activeSelf());
    EXPECT_EQ(state(), GameState::Start);

    // Step 2 -> 3: an opponent comes within reach.
    arena->player().canAttack = true;
    // The flag is set by hand instead of riding up to a bot; the tutorial reacts to it in the
    // following frame.
    arena->Frames(1);
    EXPECT_EQ(guide().tutorialStep, 3);
    EXPECT_EQ(Instruction(), "Release your finger to attack");
    EXPECT_EQ(state(), GameState::Start);

    // Step 3 -> 4, then the final screen three seconds later.
    KnockOutBot();
    // The knock-out takes effect at once, with no frame in between.
    EXPECT_EQ(guide().tutorialStep, 4);
    EXPECT_EQ(state(), GameState::Menu);
    // The two waits close in on the three-second delay: 174 frames are short of 180, and 12 more
    // make 186.
    Seconds(2.9f);
    EXPECT_FALSE(FinishShown());
    Seconds(0.2f);
    EXPECT_EQ(Instruction(), "Now you are ready to fight!");
    EXPECT_TRUE(FinishShown());
    // The final screen appears without the step moving on, so the number stays 4 here, although
    // starting at step 5 shows the same screen.
    EXPECT_EQ(guide().tutorialStep, 4);
    arena->Press();
    Seconds(1);
    EXPECT_EQ(state(), GameState::Menu) << "frozen until the button is pressed";

    ASSERT_TRUE(ClickButton(arena->scene(), "FinishButton"));
    EXPECT_EQ(GameSettings().GetInt("tutorial"), 3);
    // Reading the value again after a relaunch shows that it was written to disk and not just held
    // in memory.
    test::TempDataDir::Relaunch();
    EXPECT_EQ(GameSettings().GetInt("tutorial"), 3) << "stored for the next launch";
}

TEST_F(TutorialTest, FinishButtonOpensTheArena) {
    Open(5);
    arena->Frames(1);
    // Scene 2 is registered as a scene with a single marker object, so finding the marker proves
    // which scene the button loads. The load shows after the next frame.
    arena->runtime.RegisterScene(2, "Arena", [](Scene& s) { s.CreateObject("TheArena"); });
    ASSERT_TRUE(ClickButton(arena->scene(), "FinishButton"));
    arena->Frames(1);
    EXPECT_NE(arena->scene().Find("TheArena"), nullptr);
}

TEST_F(TutorialTest, TheTouchThatReleasesTheStartAlsoRides) {
    Open();
    arena->Frames(2);
    const Vec3 start = RiderArena::MountPosition(arena->player());
    // The stick is pushed before the press and the finger is not lifted, so one and the same touch
    // must both release the start and steer. Thirty frames are half a second of riding.
    arena->Stick(1, 0);
    arena->Press();
    arena->Frames(30);
    EXPECT_GT(RiderArena::MountPosition(arena->player()).x - start.x, 1) << "the finger is held from the first touch";
    arena->Release();
    // The override belongs to the shared input object, so it is switched off here or it would
    // steer the riders of later tests.
    Input().SetJoystickOverride(false);
}

TEST_F(TutorialTest, KnockOutJumpsToStepFourFromAnyStep) {
    for (int step : {0, 1, 2, 3}) {
        SCOPED_TRACE(step);
        Open();
        arena->Frames(1);
        // Enters the step by setting the number and then calling TutorialStep, which puts up its
        // screen without playing through the earlier ones.
        guide().tutorialStep = step;
        guide().TutorialStep(step);
        KnockOutBot();
        EXPECT_EQ(guide().tutorialStep, 4);
        EXPECT_EQ(state(), GameState::Menu);
        Seconds(3.1f);
        EXPECT_TRUE(FinishShown());
        EXPECT_EQ(Instruction(), "Now you are ready to fight!");
    }
}

TEST_F(TutorialTest, TouchesAfterTheFirstStepChangeNothing) {
    for (int step : {1, 2, 3, 4}) {
        SCOPED_TRACE(step);
        Open();
        arena->Frames(1);
        guide().tutorialStep = step;
        // Menu is the state a touch turns into Start at step 0. From step 1 on the same touch must
        // leave it alone.
        arena->controller().gameState = GameState::Menu;
        arena->Press();
        arena->Frames(1);
        arena->Release();
        arena->Frames(1);
        EXPECT_EQ(state(), GameState::Menu);
        EXPECT_EQ(guide().tutorialStep, step);
    }
}

TEST_F(TutorialTest, LeavingTheStartAreaAgainChangesNothing) {
    Open();
    arena->Frames(1);
    guide().tutorialStep = 2;
    guide().TutorialStep(2);
    // The same move takes the tutorial from step 0 to 1. From step 2 it must not pull it back to
    // 1.
    RiderArena::PlaceMount(arena->player(), {30, 1, 0});
    arena->Frames(3);
    EXPECT_EQ(guide().tutorialStep, 2);
    EXPECT_EQ(Instruction(), "Find an opponent");
}

TEST_F(TutorialTest, StartingAtStepFiveShowsTheFinalScreenFrozen) {
    Open(5);
    arena->Frames(1);
    // No three-second wait here: the final screen is up after the first frame.
    EXPECT_EQ(Instruction(), "Now you are ready to fight!");
    EXPECT_TRUE(FinishShown());
    EXPECT_EQ(state(), GameState::Menu);
    arena->Press();
    arena->Frames(2);
    EXPECT_EQ(state(), GameState::Menu);
}

}  // namespace

// Under each instruction a hint in the player's own terms; the smashing step names its end.
TEST(TutorialHints, SpeakOfFingersOnATouchScreenAndOfMouseAndKeysOnADesktop) {
    const TutorialLines words = content::TutorialWords();
    const std::string touchMove = words.Hint(0, true), deskMove = words.Hint(0, false);
    EXPECT_NE(touchMove.find("finger"), std::string::npos);
    EXPECT_NE(deskMove.find("mouse"), std::string::npos);
    EXPECT_NE(deskMove.find("WASD"), std::string::npos);
    EXPECT_NE(std::string(words.Hint(3, false)).find("Space"), std::string::npos);
    EXPECT_NE(std::string(words.Hint(3, true)).find("finger"), std::string::npos);
    // The word is looked for in both variants, since the end of the smashing step is the same on
    // either device.
    for (bool touch : {true, false}) EXPECT_NE(std::string(words.Hint(1, touch)).find("Goal"), std::string::npos);
    // The rule that decides a match, taught on the knock-out and again on the last screen.
    for (int step : {4, 5})
        for (bool touch : {true, false}) {
            const std::string hint = words.Hint(step, touch);
            EXPECT_NE(hint.find("takes all of the struck rider's points"), std::string::npos) << step;
            if (step == 5) {
                EXPECT_NE(hint.find("top score when the clock ends wins"), std::string::npos);
            }
        }
    // A step below zero falls back to the first step's hint.
    EXPECT_EQ(words.Hint(-1, false), deskMove);
    EXPECT_EQ(words.Hint(9, true), "");
    // Only some props pay: the hint names them.
    for (const char* prop : {"Crates", "barrels", "pots"}) EXPECT_NE(words.Hint(1, true).find(prop), std::string::npos);
}
