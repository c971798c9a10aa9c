#pragma once
// How finely the world is drawn, following the frame budget: the density (drawn pixels per
// layout pixel) goes down a step when frames run long and back up when they have had room for
// a while. Texts and the overlay are not part of it: they keep the backing store's resolution,
// which comes down to one pixel per layout pixel only when the world at its lowest still runs
// long (and in "fast"), so they never show blurred.
namespace tiltyard::render {

// The "Graphics" setting: 0 auto, 1 sharp, 2 fast (anything else reads as auto).
enum class GraphicsMode { Auto = 0, Sharp = 1, Fast = 2 };
GraphicsMode GraphicsModeOf(int setting);

// The backing store's pixels per layout pixel: the device's, at most 2 (beyond that the fill
// costs far more than the eye gains).
inline constexpr float kMaxPixelRatio = 2;
float CappedPixelRatio(double devicePixelRatio);

class ResolutionScale {
public:
    static constexpr double kBudgetSeconds = 1.0 / 60;
    static constexpr int kWindowFrames = 15;

    void SetMode(GraphicsMode mode);
    GraphicsMode Mode() const { return mode_; }
    // The backing store's ratio to use on a screen of (capped) `pixelRatio`.
    float BackingRatio(float pixelRatio) const;
    // One frame, from the last one's start to this one's (seconds), at the backing store's ratio.
    void FrameTook(double seconds, float pixelRatio);
    // The share of the backing store's resolution to draw the world at.
    float SceneScale(float pixelRatio) const;
    // The drawn pixels per layout pixel that share gives.
    float Density(float pixelRatio) const;
    // The shadow map's side for a world drawn `width` x `height` pixels.
    int ShadowMapSize(int width, int height) const;

private:
    float Lowest(float pixelRatio) const;
    float Highest(float pixelRatio) const;
    GraphicsMode mode_ = GraphicsMode::Auto;
    float density_ = kMaxPixelRatio;
    double windowSeconds_ = 0;
    int windowFrames_ = 0;
    int roomyWindows_ = 0;
    bool plainBacking_ = false;
};

}  // namespace tiltyard::render
