/*
 * Checks how BotAI walks its mount from one random point to the next inside the scene's borders.
 * Building a WandererScene loads the scene, and each Step advances it by one fixed step. The first
 * step only chooses a point and later ones turn and move toward it, so tests that need a known
 * goal overwrite V3newPos after that first step.
 */
#include <gtest/gtest.h>

#include "arena/BotAI.h"
#include "arena/EnemyMain.h"
#include "arena/SceneBorders.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

using namespace tiltyard;

namespace {
// A wanderer above a bare rider whose mount is the rider's own object.
struct WandererScene {
    Runtime runtime;
    BotAI* wanderer = nullptr;
    SceneObject* mount = nullptr;

    explicit WandererScene(Vec3 lo = {-10, 0, -10}, Vec3 hi = {10, 0, 10}) {
        // The callback keeps this and fills in the two pointers when the scene loads, so the
        // object must stay at its address while the runtime may call it.
        runtime.RegisterScene(0, "T", [this, lo, hi](Scene& s) {
            SceneObject& b = s.CreateObject("Borders");
            SceneObject& l = s.CreateObject("Lo", &b);
            l.transform().SetLocalPosition(lo);
            SceneObject& h = s.CreateObject("Hi", &b);
            h.transform().SetLocalPosition(hi);
            SceneBorders& borders = b.AddComponent<SceneBorders>();
            borders.leftDownBorder = &l;
            borders.rightUpBoarder = &h;

            SceneObject& driver = s.CreateObject("Driver");
            // Added before its mount exists; the first test checks that the wanderer holds the
            // mount once the scene is loaded.
            wanderer = &driver.AddComponent<BotAI>();
            mount = &s.CreateObject("Mount", &driver);
            mount->transform().SetLocalPosition({0, 1, 0});
            mount->AddComponent<EnemyMain>().chicken = mount;
        });
        runtime.LoadSceneNow(0);
    }
    Vec3 At() const { return mount->transform().Position(); }
    // One physics step per frame.
    void Step() { runtime.Frame(TimeState::kFixedStep); }
};
}  // namespace

TEST(Wanderer, TheFirstStepOnlyChoosesAPoint) {
    WandererScene w;
    EXPECT_EQ(w.wanderer->chicken.Get(), w.mount);
    w.Step();
    EXPECT_TRUE(w.wanderer->nowMoving);
    EXPECT_TRUE(PositionsEqual(w.At(), {0, 1, 0})) << "no movement in the choosing step";
    // The point takes the mount's height of 1, not the 0 of the border corners.
    EXPECT_EQ(w.wanderer->V3newPos.y, 1);
    EXPECT_GE(w.wanderer->V3newPos.x, -10);
    EXPECT_LE(w.wanderer->V3newPos.x, 10);
    EXPECT_FLOAT_EQ(w.wanderer->distance, Distance(w.At(), w.wanderer->V3newPos));

    w.Step();
    // The mount moves at 5 units per second, and a leg shorter than one step's travel ends on the
    // point instead of overshooting.
    EXPECT_NEAR(Distance(w.At(), {0, 1, 0}), std::min(w.wanderer->distance, 5 * TimeState::kFixedStep), 1e-4f);
}

TEST(Wanderer, AMountOnItsPointStaysAndRestartsTheLegEveryStep) {
    WandererScene w;
    w.Step();
    const Vec3 point = {3, 1, 0};
    w.wanderer->V3newPos = point;
    w.mount->transform().SetPosition(point);
    for (int i = 0; i < 5; ++i) {
        w.Step();
        EXPECT_TRUE(PositionsEqual(w.At(), point));
        // Standing on the point counts as arriving in every step, so the timer returns to 0 and
        // movingTimer is drawn again between 1 and 4.
        EXPECT_EQ(w.wanderer->timer, 0);
        EXPECT_GE(w.wanderer->movingTimer, 1);
        EXPECT_LE(w.wanderer->movingTimer, 4);
    }
}

TEST(Wanderer, WalksToItsPointAndTurnsTowardIt) {
    WandererScene w;
    w.Step();
    w.wanderer->V3newPos = {2, 1, 0};
    w.Step();
    // The goal lies 90 degrees to the side, more than one step can turn, so the first turn shows
    // the full rate.
    EXPECT_NEAR(RotationAngle(w.mount->transform().Rotation(), Quat::Identity()), 500 * TimeState::kFixedStep, 0.01f)
        << "500 degrees per second";
    // Two units at 5 per second take 0.4 seconds and the quarter turn 0.18. Steps left over do no
    // harm, because a mount on its point stays there.
    for (int i = 0; i < 40; ++i) w.Step();
    EXPECT_TRUE(PositionsEqual(w.At(), {2, 1, 0}));
    EXPECT_LT(RotationAngle(w.mount->transform().Rotation(), FacingRotation(Vec3::Right())), 0.01f);
}
