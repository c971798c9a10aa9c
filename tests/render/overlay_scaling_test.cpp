/*
 * Checks the transform that maps overlay reference pixels, laid out for 1080 by 1920, to a window
 * of another size. One group of tests covers the match rule, in which the whole reference
 * rectangle stays inside the window or width and height are blended. The other covers the default
 * rule, in which the shorter window side sets the scale. Both also check the visible extent, the
 * part of reference space that the window shows, by mapping its far corner back to the window's.
 */
#include "render/OverlayScaling.h"

#include <gtest/gtest.h>

namespace tiltyard::render {
namespace {

// The "match width or height" rule, kept for scenes laid out for one reference shape.
OverlayScaling MatchRule() {
    OverlayScaling s;
    // The other fields keep their defaults; the blend test below switches keepInside off for
    // itself.
    s.byShorterSide = false;
    return s;
}

// Members are filled and unpacked by position, so their order must match the test values and the
// structured binding in the test.
struct WindowCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
    float width, height;
};

class OverlayScalingTest : public testing::TestWithParam<WindowCase> {};

TEST_P(OverlayScalingTest, ReferenceRectangleStaysInsideAndCentred) {
    const auto [name, width, height] = GetParam();
    const OverlayTransform t = ComputeOverlayTransform(MatchRule(), width, height);
    const Vec2 low = t.ToWindow(Vec2{0, 0});
    const Vec2 high = t.ToWindow(Vec2{1080, 1920});
    EXPECT_GE(low.x, -1e-3f);
    EXPECT_GE(low.y, -1e-3f);
    EXPECT_LE(high.x, width + 1e-3f);
    EXPECT_LE(high.y, height + 1e-3f);
    // One axis fills the window exactly; the other is centred.
    EXPECT_TRUE(std::abs(high.x - low.x - width) < 1e-2f || std::abs(high.y - low.y - height) < 1e-2f);
    // Equal margins on both sides mean centred. At 1280 by 720 the scale is 0.375, the reference
    // is 405 wide, and 437.5 pixels remain on each side.
    EXPECT_NEAR(low.x, width - high.x, 1e-2f);
    EXPECT_NEAR(low.y, height - high.y, 1e-2f);
    // The visible extent covers the reference rectangle and maps back to the window's corners.
    EXPECT_LE(t.visible.x, 1e-3f);
    EXPECT_LE(t.visible.y, 1e-3f);
    EXPECT_GE(t.visible.x + t.visible.width, 1080 - 1e-2f);
    EXPECT_GE(t.visible.y + t.visible.height, 1920 - 1e-2f);
    // In that landscape window the visible extent is about 3413 wide and 1920 high and starts near
    // x -1167, so its far corner must land on (1280, 720).
    const Vec2 corner = t.ToWindow(Vec2{t.visible.x + t.visible.width, t.visible.y + t.visible.height});
    EXPECT_NEAR(corner.x, width, 1e-2f);
    EXPECT_NEAR(corner.y, height, 1e-2f);
    // Window -> reference -> window round trip.
    const Vec2 back = t.ToWindow(t.ToReference(Vec2{width * 0.3f, height * 0.7f}));
    EXPECT_NEAR(back.x, width * 0.3f, 1e-2f);
    EXPECT_NEAR(back.y, height * 0.7f, 1e-2f);
}

// The sizes cover both directions of spare room. In tallPhone the width fits at scale 1 and 240
// pixels remain above and below; in landscape the room is at the sides.
INSTANTIATE_TEST_SUITE_P(Windows, OverlayScalingTest,
                         testing::Values(WindowCase{"portrait", 720, 1280}, WindowCase{"reference", 1080, 1920},
                                         WindowCase{"small", 240, 320}, WindowCase{"landscape", 1280, 720},
                                         WindowCase{"tallPhone", 1080, 2400}, WindowCase{"tiny", 1, 1}),
                         [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// 720/1080 and 1280/1920 are the same ratio, so neither axis has room left and both offsets are
// zero.
TEST(OverlayScaling, PortraitWindowScalesByWidthAndHeightAlike) {
    const OverlayTransform t = ComputeOverlayTransform(MatchRule(), 720, 1280);
    EXPECT_NEAR(t.scale, 720.0f / 1080.0f, 1e-5f);
    EXPECT_NEAR(t.offsetX, 0, 1e-3f);
    EXPECT_NEAR(t.offsetY, 0, 1e-3f);
}

TEST(OverlayScaling, LandscapeKeepsTheHeightAndCentresHorizontally) {
    const OverlayTransform t = ComputeOverlayTransform(MatchRule(), 1280, 720);
    EXPECT_NEAR(t.scale, 720.0f / 1920.0f, 1e-5f);
    EXPECT_NEAR(t.offsetX, (1280 - 1080 * t.scale) / 2, 1e-3f);
    EXPECT_NEAR(t.offsetY, 0, 1e-3f);
}

// A match of 0 takes the width ratio, about 1.185, and 1 takes the height ratio, 0.375. Halfway, a
// blend of logarithms gives the geometric mean, the root of 0.444 or about 0.667, where a plain
// average would give 0.78.
TEST(OverlayScaling, MatchRuleWithoutKeepInsideBlendsInLogSpace) {
    OverlayScaling s = MatchRule();
    // Needed because the width ratio alone makes the 1920 reference height far taller than this
    // 720 window, which keepInside would not allow.
    s.keepInside = false;
    s.matchWidthOrHeight = 0;
    EXPECT_NEAR(ComputeOverlayTransform(s, 1280, 720).scale, 1280.0f / 1080.0f, 1e-5f);
    s.matchWidthOrHeight = 1;
    EXPECT_NEAR(ComputeOverlayTransform(s, 1280, 720).scale, 720.0f / 1920.0f, 1e-5f);
    s.matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(ComputeOverlayTransform(s, 1280, 720).scale, std::sqrt(1280.0f / 1080.0f * 720.0f / 1920.0f), 1e-5f);
}

// The game's rule: the shorter side is 1080 reference pixels whichever way the screen is held,
// so a phone turned sideways keeps the same text size.
struct ShorterSideCase {
    const char* name;
    friend void PrintTo(const ShorterSideCase& c, std::ostream* os) { *os << c.name; }
    // scale is the expected result: the shorter of the two sides divided by 1080.
    float width, height, scale;
};

class ShorterSideTest : public testing::TestWithParam<ShorterSideCase> {};

TEST_P(ShorterSideTest, ScaleFollowsTheShorterSideAndTheReferenceStaysCentred) {
    const auto [name, width, height, scale] = GetParam();
    // Empty braces select the default scaling, which is the rule under test here.
    const OverlayTransform t = ComputeOverlayTransform({}, width, height);
    EXPECT_NEAR(t.scale, scale, 1e-4f);
    // Only the centre of the reference is checked, because this rule lets the rectangle run past
    // the window: at 844 by 390 it is about 693 pixels high.
    const Vec2 centre = t.ToWindow(Vec2{540, 960});
    EXPECT_NEAR(centre.x, width / 2, 1e-2f);
    EXPECT_NEAR(centre.y, height / 2, 1e-2f);
    const Vec2 corner = t.ToWindow(Vec2{t.visible.x + t.visible.width, t.visible.y + t.visible.height});
    EXPECT_NEAR(corner.x, width, 1e-2f);
    EXPECT_NEAR(corner.y, height, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Windows, ShorterSideTest,
                         testing::Values(ShorterSideCase{"phonePortrait", 390, 844, 390.0f / 1080},
                                         ShorterSideCase{"phoneLandscape", 844, 390, 390.0f / 1080},
                                         ShorterSideCase{"desktop", 1280, 720, 720.0f / 1080},
                                         ShorterSideCase{"reference", 1080, 1920, 1}),
                         [](const testing::TestParamInfo<ShorterSideCase>& info) { return info.param.name; });

TEST(OverlayScaling, DegenerateWindowGivesIdentity) {
    // Zero, negative and NaN sizes each need catching. NaN makes every ordered comparison false,
    // so a test for "not above zero" catches it while "zero or less" does not.
    for (auto [w, h] : {std::pair{0.0f, 100.0f}, {100.0f, -5.0f}, {NAN, 10.0f}}) {
        const OverlayTransform t = ComputeOverlayTransform({}, w, h);
        // Exact comparison is right here, since the fallback is a set value and not a computed
        // one.
        EXPECT_EQ(t.scale, 1.0f);
        EXPECT_EQ(t.offsetX, 0.0f);
    }
}

}  // namespace
}  // namespace tiltyard::render
