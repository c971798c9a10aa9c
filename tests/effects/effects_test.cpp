/*
 * Runs the short-lived effects frame by frame and checks when they hide, where they end up and
 * what reuse by a pool leaves unchanged. Debris bursts and score pop-ups come from the arena's
 * pools, so a clone still on show can be handed out again. The floating text and the camera-facing
 * holder run in a one-scene runtime instead, and the initial is a plain function call. Time passes
 * through explicit frame calls, so the waits are simulated seconds.
 */
#include <gtest/gtest.h>

#include "arena/score_fixture.h"
#include "effects/InitialLabel.h"
#include "effects/FloatingText.h"
#include "effects/RotateToCamera.h"

using namespace tiltyard;
using test::ScoreArena;

namespace {
Vec3 LocalOf(const Ref<Rigidbody>& piece) { return piece->Object().transform().LocalPosition(); }
}  // namespace

TEST(DebrisBurst, HidesAfterItsTimeWithThePiecesBackAtRest) {
    ScoreArena a;
    a.Frames(1);
    SceneObject& burst = *a.pools().GetFromPullDestroingObjects({5, 1, 5}, Rgba::Red());
    auto& debris = *burst.GetComponent<DestroingObject>();
    ASSERT_EQ(debris.V3Trans.size(), 3u);
    const Vec3 rest = debris.V3Trans[2];
    EXPECT_TRUE(PositionsEqual(rest, {0.6f, 0.2f, 0}));
    debris.destroingObjectRbs[2]->Object().transform().SetLocalPosition({4, 4, 4});  // thrown apart

    // The two waits bracket the hiding: the burst still shows at 1.4 s and is gone by 1.6 s.
    a.Seconds(1.4f);
    EXPECT_TRUE(burst.activeSelf());
    a.Seconds(0.2f);
    EXPECT_FALSE(burst.activeSelf());
    EXPECT_TRUE(PositionsEqual(LocalOf(debris.destroingObjectRbs[2]), rest));
    EXPECT_TRUE(debris.readyReset);
}

TEST(DebrisBurst, ACloneHandedOutWhileShowingKeepsItsFirstRestAndTimer) {
    ScoreArena a;
    a.Frames(1);
    auto& pc = a.pools();
    SceneObject* first = pc.GetFromPullDestroingObjects({0, 1, 0}, Rgba::Red());
    auto& debris = *first->GetComponent<DestroingObject>();
    const Vec3 rest = debris.V3Trans[0];
    a.Seconds(1);
    debris.destroingObjectRbs[0]->Object().transform().SetLocalPosition({9, 9, 9});
    // The first clone already took one turn, so pullCount - 1 more requests use up the rest and
    // the next one comes round to it, although it is still showing.
    for (int i = 1; i < pc.pullCount; ++i) pc.GetFromPullDestroingObjects({0, 1, 0}, Rgba::Red());
    const Rgba tint{0, 0, 1, 1};
    SceneObject* again = pc.GetFromPullDestroingObjects({20, 1, 20}, tint);
    ASSERT_EQ(again, first);
    EXPECT_TRUE(PositionsEqual(first->transform().Position(), {20, 1, 20}));
    EXPECT_EQ(debris.destroingObjectRenderers[0]->color, tint);
    EXPECT_TRUE(PositionsEqual(debris.V3Trans[0], rest)) << "no new rest positions";

    // One second has already passed, so this reaches 1.6 s on the first timer; a timer restarted
    // by the reuse would stand at 0.6 s and leave the burst showing.
    a.Seconds(0.6f);
    EXPECT_FALSE(first->activeSelf()) << "hides on its first timer";
    EXPECT_TRUE(PositionsEqual(LocalOf(debris.destroingObjectRbs[0]), rest));
}

TEST(ScorePopUp, RisesAboutSevenAndAHalfUnitsThenHides) {
    for (float dt : {1.0f / 60, 1.0f / 30}) {
        ScoreArena a;
        a.Frames(1);
        SceneObject& popup = *a.pools().GetFromPullscorePrefabs({0, 2, 0}, Rgba::Red(), 3);
        EXPECT_EQ(popup.GetComponent<ScoresFly>()->scoreText->color, Rgba::Red());
        float top = 2;
        for (int i = 0; i < 200 && popup.activeSelf(); ++i) {
            // Read before the frame runs, so the last value kept is a height at which the pop-up
            // was still active.
            top = popup.transform().Position().y;
            a.arena().Frames(1, dt);
        }
        EXPECT_FALSE(popup.activeSelf());
        EXPECT_NEAR(top, 2 + 7.5f, 0.2f) << dt;
    }
}

TEST(ScorePopUp, ReusedWhileShowingTakesNewTextKeepsColourAndFirstTimer) {
    ScoreArena a;
    a.Frames(1);
    auto& pc = a.pools();
    SceneObject* first = pc.GetFromPullscorePrefabs({0, 0, 0}, Rgba::Red(), 1);
    a.Seconds(1);
    for (int i = 1; i < pc.pullCount; ++i) pc.GetFromPullscorePrefabs({0, 0, 0}, Rgba::White(), 1);
    SceneObject* again = pc.GetFromPullscorePrefabs({10, 0, 0}, {0, 1, 0, 1}, 42);
    ASSERT_EQ(again, first);
    const TextLabel& label = *first->GetComponent<ScoresFly>()->scoreText;
    EXPECT_EQ(label.text, "+ 42");
    // Green was asked for, yet the label stays red: a reuse takes the new text and position but
    // not the colour.
    EXPECT_EQ(label.color, Rgba::Red());
    a.Frames(1);
    EXPECT_NEAR(first->transform().Position().x, 10, 1e-4f);
    EXPECT_GT(first->transform().Position().y, 0) << "the rise goes on from the new position";
    a.Seconds(0.6f);
    EXPECT_FALSE(first->activeSelf());
}

TEST(FloatingTextTest, HidesATenthBeforeItsClipEnds) {
    Runtime runtime;
    SceneObject* label = nullptr;
    runtime.RegisterScene(0, "T", [&](Scene& s) {
        label = &s.CreateObject("Floating");
        label->AddComponent<Animator>().clips.push_back({"Pop", 1.0f, false, {}, {}});
        label->AddComponent<TextLabel>();
        label->AddComponent<FloatingText>();
    });
    runtime.LoadSceneNow(0);
    auto& floating = *label->GetComponent<FloatingText>();
    EXPECT_FLOAT_EQ(floating.timer, 1.0f);
    floating.SetText("x2");
    EXPECT_EQ(label->GetComponent<TextLabel>()->text, "x2");
    // At 60 frames a second 53 frames make 0.883 s and 56 make 0.933 s, so hiding at 0.9 s of the
    // 1 s clip falls between the two checks.
    for (int i = 0; i < 53; ++i) runtime.Frame(1.0f / 60);
    EXPECT_TRUE(label->activeSelf());
    for (int i = 0; i < 3; ++i) runtime.Frame(1.0f / 60);
    EXPECT_FALSE(label->activeSelf());
}

TEST(RotateToCameraTest, TheHolderFacesTheCameraAfterEachFrame) {
    Runtime runtime;
    SceneObject *holder = nullptr, *camera = nullptr;
    runtime.RegisterScene(0, "T", [&](Scene& s) {
        camera = &s.CreateObject("Camera");
        camera->transform().SetLocalPosition({0, 10, -10});
        camera->AddComponent<Camera>();
        holder = &s.CreateObject("Holder");
        holder->transform().SetLocalPosition({3, 1, 2});
        holder->AddComponent<RotateToCamera>();
    });
    runtime.LoadSceneNow(0);
    for (Vec3 cameraAt : {Vec3{0, 10, -10}, Vec3{-20, 5, 8}}) {
        camera->transform().SetPosition(cameraAt);
        runtime.Frame(1.0f / 60);
        // Forward must point from the holder to the camera, not away from it; the second camera
        // place shows that the turn is made again after a move.
        const Vec3 want = Normalized(cameraAt - holder->transform().Position());
        EXPECT_LT(Distance(holder->transform().Forward(), want), 1e-4f);
    }
}

// A rider's initial for its ring and marker: the first character, plain letters capitalised.
TEST(InitialLabelTest, TakesTheFirstCharacterOfTheName) {
    const struct {
        const char* name;
        const char* initial;
    } cases[] = {{"Sparkly Tumbler", "S"}, {"eager wren", "E"}, {"\xC3\x89mile", "\xC3\x89"}, {"", ""}, {"7 Stars", "7"}};
    for (const auto& c : cases) {
        // Filled beforehand so that the empty name shows whether old text is cleared. The accented
        // capital is two bytes and must come out whole.
        std::string out = "x";
        InitialLabel::WriteInitial(c.name, out);
        EXPECT_EQ(out, c.initial) << c.name;
    }
}
