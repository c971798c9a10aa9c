/*
 * Checks what happens when the launched figure touches something. Colliders are handed straight to
 * the touch handler, so no test has to fly the figure to its target, and frames are then run to
 * let the consequences play out. The order of touches decides the outcome: a ship's hull is a win
 * on its own but a loss once the figure is in the water. Results are read from the figure, the
 * panels and the flags on fire that steer the ships and the shark.
 */
#include <gtest/gtest.h>

#include "sea_fixture.h"

using namespace tiltyard;
using test::SeaFixture;

namespace {
// The figure touches each collider in turn, as the physics step would report it.
void Touch(SeaFixture& sea, std::initializer_list<Collider*> colliders) {
    for (Collider* c : colliders) sea.touch->OnTriggerEnter(*c);
}
}  // namespace

TEST(Landing, EachOutcomeShowsItsPanelThreeSecondsLater) {
    struct Case {
        const char* name;
        // Pointers to members, because each case builds its own fixture and the colliders do not
        // exist until then. They are touched in the order listed.
        std::vector<Collider* SeaFixture::*> touches;
        bool win, lose, figureStays, shipsStop, cameraOnShark;
    };
    const Case cases[] = {
        {"lands on a ship", {&SeaFixture::shipHull}, true, false, true, true, false},
        {"lands on the shore", {&SeaFixture::ground}, true, false, true, true, false},
        {"taken by the shark", {&SeaFixture::water, &SeaFixture::sharkBody}, false, true, false, false, true},
        {"run down by a ship", {&SeaFixture::water, &SeaFixture::shipHull}, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeaFixture sea;
        sea.Frame();
        sea.Tap();
        for (auto member : c.touches) Touch(sea, {sea.*member});
        // Stops just short of three seconds, and the next run ends at 3.05, so the delay is pinned
        // from both sides.
        sea.RunFor(2.9);
        EXPECT_FALSE(sea.winPanel->activeSelf());
        EXPECT_FALSE(sea.losePanel->activeSelf());
        sea.RunFor(0.15);
        EXPECT_EQ(sea.winPanel->activeSelf(), c.win);
        EXPECT_EQ(sea.losePanel->activeSelf(), c.lose);
        EXPECT_EQ(sea.figure->activeSelf(), c.figureStays);
        EXPECT_EQ(sea.fire->stop, c.shipsStop);
        EXPECT_EQ(sea.cameraMove->player.Get() == sea.shark, c.cameraOnShark);
        EXPECT_EQ(sea.Count("Blood"), c.lose ? 1 : 0);
    }
}

// The figure ends 1.5 below the origin of what it touched: -1 for water at 0.5 and 1 for ground at
// 2.5. Both settle it the same way, but just the water sets the shark on it.
TEST(Landing, WaterAndGroundSettleTheFigureBelowTheirOrigin) {
    struct Case {
        Collider* SeaFixture::*touched;
        float originY;
        bool chased;
    };
    for (const Case& c : {Case{&SeaFixture::water, 0.5f, true}, Case{&SeaFixture::ground, 2.5f, false}}) {
        SeaFixture sea;
        sea.Frame();
        sea.Tap();
        // A height and tilt far from the settled pose, so that both must be corrected while x and
        // z stay.
        sea.figure->transform().SetPosition({2, 7, 9});
        sea.figure->transform().SetRotation(Quat::Euler(30, 20, 0));
        Touch(sea, {sea.*c.touched});
        const Vec3 at = sea.figure->transform().Position();
        EXPECT_FLOAT_EQ(at.x, 2);
        EXPECT_FLOAT_EQ(at.y, c.originY - 1.5f);
        EXPECT_FLOAT_EQ(at.z, 9) << "no horizontal movement";
        EXPECT_NEAR(sea.figure->transform().Rotation().x, 0, 1e-6f);
        EXPECT_TRUE(sea.Body().isKinematic());
        EXPECT_FALSE(sea.Body().useGravity());
        EXPECT_EQ(sea.Count("Splash"), 1);
        EXPECT_EQ(sea.fire->sharkMove, c.chased);
        EXPECT_EQ(sea.touch->InWater(), c.chased);
    }
}

// The water alone must not set stop; the ship's progress shows that it is still sailing.
TEST(Landing, ASwimmerKeepsTheShipsMovingUntilOneRunsIntoIt) {
    SeaFixture sea;
    sea.Frame();
    sea.Tap();
    Touch(sea, {sea.water});
    sea.RunFor(0.5);
    EXPECT_FALSE(sea.fire->stop);
    EXPECT_GT(sea.ship->transform().Position().x, 1);
}

TEST(Landing, AFencePieceBreaksLooseOnce) {
    SeaFixture sea;
    sea.Frame();
    Touch(sea, {sea.fence});
    SceneObject& piece = sea.fence->Object();
    EXPECT_TRUE(sea.fire->stop);
    EXPECT_EQ(piece.transform().Parent(), nullptr);
    ASSERT_NE(piece.GetComponent<Rigidbody>(), nullptr);

    // Reset by hand, so that a second reaction to the same piece would show.
    sea.fire->stop = false;
    Touch(sea, {sea.fence});
    EXPECT_FALSE(sea.fire->stop) << "a loose piece is ignored";
    std::vector<Rigidbody*> bodies;
    piece.GetComponentsInChildren(bodies);
    // A repeated touch must not add another body to the piece or its children.
    EXPECT_EQ(bodies.size(), 1u);
}

// The speed is the larger of the two gaps, 30 along x against 5 along z, and so 30 units a second.
// At 60 frames a second the first step is 0.5.
TEST(Landing, TheSharkRushesInAtTheLargerGap) {
    SeaFixture sea;  // shark 30 along x and 5 along z from the figure's spot
    sea.figure->transform().SetPosition({0, 0, 0});
    sea.Frame();
    const Vec3 from = sea.shark->transform().Position();
    // Moves the shark within the call itself, so the distance is measured without running a frame.
    sea.fire->SharkMove();
    EXPECT_TRUE(sea.fire->sharkMove);
    EXPECT_NEAR(Distance(from, sea.shark->transform().Position()), 30 * FrameDelta(), 1e-3f) << "first step at once";
    const Vec3 toFigure = Normalized(Vec3{0, 0, 0} - from);
    EXPECT_LT(RotationAngle(sea.shark->transform().Rotation(), FacingRotation(toFigure)), 0.01f);
    sea.RunFor(10);
    EXPECT_LT(Distance(sea.shark->transform().Position(), {0, 0, 0}), 0.01f) << "it closes in on a still swimmer";

    // Cleared before the shark is put back, so the frame that follows would reveal a chase still
    // running.
    sea.fire->sharkMove = false;
    sea.shark->transform().SetPosition({30, 0, 5});
    sea.Frame();
    EXPECT_TRUE(PositionsEqual(sea.shark->transform().Position(), {30, 0, 5})) << "a cleared chase has ended";
}

// In the air the second and third taps would open the parachute and let it go. After a landing the
// same two taps must leave the figure as it was.
TEST(Landing, TapsAfterASettledLandingChangeNothing) {
    struct Case {
        const char* name;
        std::vector<Collider* SeaFixture::*> touches;
    };
    const Case cases[] = {
        {"swimming", {&SeaFixture::water}},
        {"on the shore", {&SeaFixture::ground}},
        {"on a deck", {&SeaFixture::shipHull}},
        {"gone", {&SeaFixture::water, &SeaFixture::sharkBody}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeaFixture sea;
        sea.Frame();
        sea.Tap();
        for (auto member : c.touches) Touch(sea, {sea.*member});
        // Recorded after the landing instead of listed in the table, since the check is that the
        // taps do not change them, whatever the landing set.
        const bool kinematic = sea.Body().isKinematic();
        const bool gravity = sea.Body().useGravity();
        sea.Tap();
        sea.Frame();
        sea.Tap();
        sea.Frame();
        EXPECT_FALSE(sea.chute->activeSelf()) << "no parachute after the landing";
        EXPECT_FALSE(sea.fire->Paras());
        EXPECT_EQ(sea.Body().isKinematic(), kinematic) << "the figure does not drop through the sea";
        EXPECT_EQ(sea.Body().useGravity(), gravity);
    }
}
