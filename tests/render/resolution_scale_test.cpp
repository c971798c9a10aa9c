/*
 * Feeds ResolutionScale made-up frame times and checks the density, backing ratio and shadow map
 * size it answers with. Nothing is rendered: the Frames helper calls FrameTook in a loop, so the
 * outcome rests on the mode, the frame lengths and their order. Expectations late in a test build
 * on the frames fed earlier in it, so reordering the calls changes what they mean.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/ResolutionScale.h"

using namespace tiltyard::render;

namespace {
void Frames(ResolutionScale& r, double frameSeconds, int frames, float ratio) {
    for (int i = 0; i < frames; ++i) r.FrameTook(frameSeconds, ratio);
}
}  // namespace

TEST(ResolutionScale, ThePixelRatioIsCappedAtTwo) {
    EXPECT_EQ(CappedPixelRatio(3), 2);
    EXPECT_EQ(CappedPixelRatio(1.5), 1.5f);
    EXPECT_EQ(CappedPixelRatio(0), 1) << "an unreadable ratio reads as 1";
    EXPECT_EQ(CappedPixelRatio(std::nan("")), 1);
}

TEST(ResolutionScale, TheSettingReadsAsAutoUnlessSharpOrFast) {
    EXPECT_EQ(GraphicsModeOf(0), GraphicsMode::Auto);
    EXPECT_EQ(GraphicsModeOf(1), GraphicsMode::Sharp);
    EXPECT_EQ(GraphicsModeOf(2), GraphicsMode::Fast);
    EXPECT_EQ(GraphicsModeOf(7), GraphicsMode::Auto);
    EXPECT_EQ(GraphicsModeOf(-1), GraphicsMode::Auto);
}

struct ModeCase {
    const char* name;
    GraphicsMode mode;
    float ratio;
    float start, slowest, recovered;  // the density at first, after long frames, after room again
};

class Modes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Modes, LongFramesLowerTheDensityToItsFloorAndRoomRaisesItBack) {
    const ModeCase& c = GetParam();
    ResolutionScale r;
    r.SetMode(c.mode);
    EXPECT_FLOAT_EQ(r.Density(c.ratio), c.start);
    // 600 frames of 50 ms are 30 s at 20 frames a second, enough for the density to reach its
    // floor.
    Frames(r, 0.05, 600, c.ratio);
    EXPECT_FLOAT_EQ(r.Density(c.ratio), c.slowest);
    // The scene scale is the density as a share of the pixel ratio: 0.75 / 2 = 0.375 for
    // AutoOnAPhone.
    EXPECT_FLOAT_EQ(r.SceneScale(c.ratio), c.slowest / c.ratio);
    Frames(r, 1.0 / 60, 3600, c.ratio);
    EXPECT_FLOAT_EQ(r.Density(c.ratio), c.recovered);
}

INSTANTIATE_TEST_SUITE_P(Graphics, Modes,
                         ::testing::Values(ModeCase{"AutoOnAPhone", GraphicsMode::Auto, 2, 2, 0.75f, 2},
                                           ModeCase{"AutoAtOne", GraphicsMode::Auto, 1, 1, 0.75f, 1},
                                           ModeCase{"SharpStaysPut", GraphicsMode::Sharp, 2, 2, 2, 2},
                                           ModeCase{"FastDrawsNoFinerThanTheLayout", GraphicsMode::Fast, 2, 1, 0.5f, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(ResolutionScale, AFewLongFramesOrAHiddenTabChangeLittle) {
    ResolutionScale r;
    Frames(r, 0.05, ResolutionScale::kWindowFrames - 1, 2);
    EXPECT_EQ(r.Density(2), 2) << "a window not yet full decides nothing";
    // If these gaps counted, 100 of them would fill the window and lower the density.
    Frames(r, 5.0, 100, 2);
    EXPECT_EQ(r.Density(2), 2) << "a hidden tab's gap is no frame";
    // This one frame completes the window begun above, so the gaps neither filled nor emptied it;
    // the step is 2 * 0.8 = 1.6.
    Frames(r, 0.05, 1, 2);
    EXPECT_FLOAT_EQ(r.Density(2), 1.6f) << "one step at a time";
}

TEST(ResolutionScale, TheShadowMapFollowsTheDrawnSize) {
    ResolutionScale r;
    EXPECT_EQ(r.ShadowMapSize(780, 1688), 2048);
    EXPECT_EQ(r.ShadowMapSize(390, 844), 1024);
    EXPECT_EQ(r.ShadowMapSize(200, 300), 512);
    r.SetMode(GraphicsMode::Fast);
    // The same size gave 1024 before the mode changed.
    EXPECT_EQ(r.ShadowMapSize(390, 844), 512);
}

// Auto on a dense screen: once the world is at its lowest and frames still run long, the
// backing store (the texts' resolution) goes down to the layout's pixels; with room again the
// world comes back first, then the texts.
TEST(ResolutionScale, TheTextsComeDownToTheLayoutsPixelsOnlyAsALastStep) {
    ResolutionScale r;
    EXPECT_EQ(r.BackingRatio(2), 2);
    Frames(r, 0.05, 600, 2);
    EXPECT_EQ(r.BackingRatio(2), 1);
    EXPECT_FLOAT_EQ(r.Density(1), 0.75f);
    // 120 * 8 * 4 = 3840 frames, or 64 s; the ratio passed is 1 because the backing store is now
    // at 1.
    Frames(r, 1.0 / 60, 120 * 8 * 4, 1);
    EXPECT_EQ(r.BackingRatio(2), 2);
    r.SetMode(GraphicsMode::Sharp);
    Frames(r, 0.05, 600, 2);
    EXPECT_EQ(r.BackingRatio(2), 2) << "sharp keeps them";
    r.SetMode(GraphicsMode::Fast);
    EXPECT_EQ(r.BackingRatio(2), 1);
}
