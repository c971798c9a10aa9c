/*
 * Checks where the HUD puts the markers for riders beyond the sides of the view, first as plain
 * arithmetic and then in a running arena. IndicatorPanel::Place turns one projected point into a
 * position and a shown flag, while Arrange moves a batch of positions clear of the screen edges,
 * the HUD areas and each other. The arena tests move mounts or change state, run a frame and then
 * read the marker objects, because the panel brings its markers up to date during frames. Two
 * tests hide opponents through Tutorial::HideOpponents and check that markers and leaderboard rows
 * follow in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "arena/Tutorial.h"
#include "arena/score_fixture.h"

using namespace tiltyard;
using test::ScoreArena;

// Positions are measured from the screen centre. The view x is scaled to pixels and held to the
// screen, then the half width is taken off along with the 40 pixel inset: 1.7 on a 1080 screen is
// held at 1080, and 1080 - 540 - 40 = 500. At the left edge the inset is added instead, 0 - 540 +
// 40 = -500.
TEST(IndicatorPlacement, MarkersSitFortyPixelsInsideTheSideEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float vx, vy;
        int width;
        // Depends on x alone: a point above or below the view but within its width is not marked.
        // An x of exactly 1.0 already counts as outside, while 0.999 does not. A hidden marker
        // still gets a position, so x and y are checked for those cases too.
        bool shown;
        float x, y;
    } cases[] = {
        {"straight ahead", 0.5f, 0.5f, 1080, false, -40, 0},
        {"far right", 1.7f, 0.5f, 1080, true, 500, 0},
        {"far left", -0.3f, 0.5f, 1080, true, -500, 0},
        {"exactly on the right edge", 1.0f, 0.5f, 1080, true, 500, 0},
        {"just inside the right edge", 0.999f, 0.5f, 1080, false, 0.999f * 1080 - 540 - 40, 0},
        {"right and below the view", 1.2f, -2.0f, 1080, true, 500, -960},
        {"above the view, within its width", 0.3f, 3.0f, 1080, false, 0.3f * 1080 - 540 - 40, 960},
        {"far left on an odd width", -1.0f, 0.5f, 1081, true, -500, 0},
        {"far right on an odd width", 2.0f, 0.5f, 1081, true, 501, 0},
        {"a projection without a value", nan, nan, 1080, false, -40, 0},
    };
    for (const auto& c : cases) {
        // Integer division comes first, so a width of 1081 gives 540 and not 540.5. That is why
        // the right edge lands at 1081 - 540 - 40 = 501 while the left stays at -500.
        const float half = static_cast<float>(c.width / 2);
        const auto p = IndicatorPanel::Place({c.vx, c.vy, 5}, c.width, 1920, half, 960);
        EXPECT_EQ(p.shown, c.shown) << c.name;
        EXPECT_NEAR(p.x, c.x, 1e-3f) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << c.name;
    }
}

// The half sizes are whole pixels, 1081 by 2341 giving 540 by 1170, and they are fixed when the
// panel is constructed.
TEST(IndicatorPanelTest, HalvesTheScreenSizeOnceWhenBuilt) {
    Runtime runtime;
    const struct {
        int width, height;
        float halfWidth, halfHeight;
    } cases[] = {{1080, 2340, 540, 1170}, {1081, 2341, 540, 1170}};
    for (const auto& c : cases) {
        runtime.screen = {c.width, c.height};
        IndicatorPanel panel;
        // Changing the screen after construction would show up as halves of 50 if the panel read
        // the size again.
        runtime.screen = {100, 100};
        EXPECT_EQ(panel.halfScreenWidth, c.halfWidth);
        EXPECT_EQ(panel.halfScreenHeight, c.halfHeight);
    }
}

namespace {
// An arena with riders 1 and 2 far out to the right and left and rider 3 straight ahead. Rider 0,
// the player, stays where the arena put it. The frame after the moves lets the panel place its
// markers from the new positions, so a test can read them straight away.
struct IndicatorArena : ScoreArena {
    IndicatorArena() {
        Frames(1);
        test::RiderArena::PlaceMount(rider(1), {400, 1, 30});
        test::RiderArena::PlaceMount(rider(2), {-400, 1, 30});
        test::RiderArena::PlaceMount(rider(3), {0, 1, 30});
        Frames(1);
    }
    IndicatorPanel& panel() { return *IndicatorPanel::Instance(); }
    SceneObject& marker(int i) { return *panel().testIndicator2D.at(static_cast<std::size_t>(i)); }
};
}  // namespace

TEST(IndicatorPanelTest, OneMarkerPerSlotInTheRidersColours) {
    IndicatorArena a;
    ASSERT_EQ(a.panel().testIndicator2D.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.panel().testIndicator2D_image[i]->color, a.rider(i).nameText->color) << i;
        EXPECT_EQ(a.panel().testIndicator2D_text[i]->text, "0") << i;
        // Sharing the template's parent keeps local positions comparable, since each marker is
        // then placed in the same space as testIndicator.
        EXPECT_EQ(a.marker(i).transform().Parent(), a.panel().testIndicator->transform().Parent());
    }
}

TEST(IndicatorPanelTest, RidersBeyondTheSidesAreMarkedAtTheEdges) {
    IndicatorArena a;
    EXPECT_TRUE(a.marker(1).activeSelf());
    EXPECT_NEAR(a.marker(1).transform().LocalPosition().x, 500, 1e-3f);
    EXPECT_TRUE(a.marker(2).activeSelf());
    EXPECT_NEAR(a.marker(2).transform().LocalPosition().x, -500, 1e-3f);
    EXPECT_FALSE(a.marker(3).activeSelf()) << "in view";
    EXPECT_FALSE(a.marker(0).activeSelf()) << "below the view but within its width";
}

// The score is written straight to the field with no call to the panel, so the label has to pick
// the value up by itself during the frame.
TEST(IndicatorPanelTest, TheMarkersReadEveryScoreChangeByTheNextFrame) {
    IndicatorArena a;
    a.rider(3).scores = 25;
    a.Frames(1);
    EXPECT_EQ(a.panel().testIndicator2D_text[3]->text, "25");
}

TEST(IndicatorPanelTest, MarkersFollowTheTutorialsHiddenOpponents) {
    ScoreArena a;
    Tutorial& guide = a.arena().scene().CreateObject("Guide").AddComponent<Tutorial>();
    // Disabled before the first frame, so the guide's own steps cannot hide or show riders in
    // between the explicit HideOpponents calls below.
    guide.SetEnabled(false);  // the test takes the guide's steps itself
    a.Frames(1);
    test::RiderArena::PlaceMount(a.rider(1), {400, 1, 30});
    test::RiderArena::PlaceMount(a.rider(2), {-400, 1, 30});
    test::RiderArena::PlaceMount(a.rider(3), {0, 1, 30});
    a.Frames(1);
    IndicatorPanel& panel = *IndicatorPanel::Instance();
    auto marker = [&](int i) -> SceneObject& { return *panel.testIndicator2D.at(static_cast<std::size_t>(i)); };
    SceneObject& rowOne = a.scores().backGround[1]->Object();
    ASSERT_TRUE(marker(1).activeSelf());

    // Riders 1 to 3 and the second leaderboard row go inactive inside this call, before a frame
    // runs. The markers are checked only after frames have passed, and the player is left active.
    guide.HideOpponents(true);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(a.rider(i).Object().activeSelf()) << i;
    EXPECT_TRUE(a.player().Object().activeSelf());
    EXPECT_FALSE(rowOne.activeSelf());
    a.Frames(2);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(marker(i).activeSelf()) << i;
    EXPECT_TRUE(panel.hideIndicators);

    guide.HideOpponents(false);
    EXPECT_TRUE(rowOne.activeSelf());
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(a.rider(i).Object().activeSelf()) << i;
        // A returning rider has to come back standing still and eating, with no speed left over
        // from before it was hidden.
        EXPECT_TRUE(a.rider(i).horseAnimator->GetBool("Eat_b")) << i;
        EXPECT_EQ(a.rider(i).horseAnimator->GetFloat("Speed_f"), 0) << i;
    }
    a.Frames(1);
    EXPECT_FALSE(panel.hideIndicators);
    EXPECT_TRUE(marker(1).activeSelf()) << "beyond the right edge again";
    EXPECT_FALSE(marker(3).activeSelf()) << "in view";
}

// Markers settle inside the screen, under the HUD's areas in their column, and apart.
TEST(IndicatorPlacement, ArrangedMarkersStayInsideUnderTheHudAndApart) {
    using Placement = IndicatorPanel::Placement;
    // Half a marker's side, so two markers are apart once their centres differ by 40. On this 400
    // by 600 screen, centred on zero, a centre's y must stay between -280 and 280. Under the goal
    // box, whose bottom is at 190, it can be 170 at most.
    const float half = 20;
    const struct {
        const char* name;
        std::vector<Placement> placed;
        std::vector<IndicatorPanel::Area> areas;
    } cases[] = {
        {"three stacked at the top right under the goal box",
         {{true, 150, 300}, {true, 150, 300}, {true, 150, 300}},
         {{60, 200, 190, 300}}},
        {"two half off the bottom edge", {{true, -150, -300}, {true, -150, -320}}, {}},
        {"more than the side can hold", std::vector<Placement>(12, Placement{true, 150, 0}), {{60, 200, 190, 300}}},
    };
    for (const auto& c : cases) {
        std::vector<Placement> p = c.placed;
        // Arrange is handed an index buffer with one entry for each marker, so its size must
        // follow the number of placements.
        std::vector<std::size_t> order(p.size());
        IndicatorPanel::Arrange(p, 400, 600, half, 40, c.areas, order);
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_LE(p[i].y + half, 300.0f) << c.name << " " << i;
            EXPECT_GE(p[i].y - half, -300.0f) << c.name << " " << i;
            EXPECT_LE(std::abs(p[i].x) + half * 0.8f, 200.0f) << c.name << " " << i;
            // Holds for each marker because the cases that have an area put their markers at x
            // 150, inside the area's column of 60 to 200. A marker in another column would not
            // have to stay below it.
            for (const auto& a : c.areas) EXPECT_LE(p[i].y + half, a.bottom) << c.name << " " << i;
            // Twelve markers need 12 * 40 = 480, over the limit of 400, so they may overlap. They
            // must still stay on the screen and below the area.
            if (p.size() * 2 * half > 400) continue;  // more than fits: they share the room evenly
            for (std::size_t j = i + 1; j < p.size(); ++j) EXPECT_GE(std::abs(p[i].y - p[j].y), 2 * half) << c.name;
        }
    }
}

// Riders taken out of the arena leave no empty row: the rows close up to the riders in play
// and open again when the riders come back.
TEST(IndicatorPanelTest, HiddenOpponentsLeaveNoEmptyLeaderboardRow) {
    ScoreArena a;
    Tutorial& guide = a.arena().scene().CreateObject("Guide").AddComponent<Tutorial>();
    guide.SetEnabled(false);
    a.Frames(1);
    guide.HideOpponents(true);
    a.Frames(1);
    const auto& rows = a.scores().backGround;
    // The row objects stay in the list while hidden. Only their active state changes, so the count
    // is 4 throughout.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0]->Object().activeSelf());
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // check that the row's text begins with the player's name.
    EXPECT_EQ(a.scores().scores[0]->text.rfind(a.player().nameText->text, 0), 0u) << "the player's row is the top one";
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(rows[i]->Object().activeSelf()) << i;
    guide.HideOpponents(false);
    a.Frames(1);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(rows[i]->Object().activeSelf()) << i;
}

// A line of text the HUD shows (the tutorial's instruction) is one of its areas: a marker that
// would sit on it moves off it, and the line stops counting once it is empty.
TEST(IndicatorPanelTest, MarkersKeepOffALineOfTextShown) {
    IndicatorArena a;
    a.Frames(1);
    ASSERT_TRUE(a.marker(1).activeSelf());
    const float free = a.marker(1).transform().LocalPosition().y;
    // A full-width line through the marker's height (screen centre is 960 on this 1920 screen).
    SceneObject& line = a.arena().scene().CreateObject("Instruction");
    line.transform().SetLocalPosition({540, 960 + free, 0});
    TextLabel& text = line.AddComponent<TextLabel>();
    text.text = "Find an opponent";
    text.rect = {1000, 100, 0.5f, 1};
    a.panel().hudAreas.emplace_back(&line);
    a.Frames(1);
    const float half = 50;  // the fixture's marker image is 100 pixels wide
    const float y = a.marker(1).transform().LocalPosition().y;
    // The line covers free - 50 to free + 50 and the marker reaches 50 either way, so its centre
    // has to move at least 100 pixels, up or down.
    EXPECT_TRUE(y - half >= free + 50 || y + half <= free - 50) << "off the line: " << y << " against " << free;
    text.text.clear();
    a.Frames(1);
    // The marker returns to its old height, so the shift is worked out afresh from the rider's
    // position and does not build up from frame to frame.
    EXPECT_NEAR(a.marker(1).transform().LocalPosition().y, free, 1e-3f) << "the empty line is no area";
}
