#include "render/ResolutionScale.h"

#include <algorithm>
#include <cmath>

#include "render/Batching.h"

namespace tiltyard::render {

GraphicsMode GraphicsModeOf(int setting) {
    switch (setting) {
    case 1: return GraphicsMode::Sharp;
    case 2: return GraphicsMode::Fast;
    default: return GraphicsMode::Auto;
    }
}

float CappedPixelRatio(double devicePixelRatio) {
    if (!(devicePixelRatio > 0) || !std::isfinite(devicePixelRatio)) return 1;
    return static_cast<float>(std::min<double>(devicePixelRatio, kMaxPixelRatio));
}

void ResolutionScale::SetMode(GraphicsMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    density_ = kMaxPixelRatio;
    windowSeconds_ = 0;
    windowFrames_ = roomyWindows_ = 0;
    plainBacking_ = false;
}

float ResolutionScale::BackingRatio(float pixelRatio) const {
    const bool plain = mode_ == GraphicsMode::Fast || (mode_ == GraphicsMode::Auto && plainBacking_);
    return plain ? std::min(pixelRatio, 1.0f) : pixelRatio;
}

// Auto keeps at least three drawn pixels for four layout pixels; fast draws no finer than the
// layout and down to half of it.
float ResolutionScale::Lowest(float pixelRatio) const {
    switch (mode_) {
    case GraphicsMode::Sharp: return pixelRatio;
    case GraphicsMode::Fast: return std::min(pixelRatio, 0.5f);
    case GraphicsMode::Auto: break;
    }
    return std::min(pixelRatio, 0.75f);
}

float ResolutionScale::Highest(float pixelRatio) const {
    return mode_ == GraphicsMode::Fast ? std::min(pixelRatio, 1.0f) : pixelRatio;
}

void ResolutionScale::FrameTook(double seconds, float pixelRatio) {
    // A hidden tab or a pause in the browser says nothing about drawing.
    if (!(seconds >= 0) || seconds > 0.25) return;
    windowSeconds_ += seconds;
    if (++windowFrames_ < kWindowFrames) return;
    const double mean = windowSeconds_ / windowFrames_;
    windowSeconds_ = 0;
    windowFrames_ = 0;
    const float lowest = Lowest(pixelRatio), highest = Highest(pixelRatio);
    density_ = std::clamp(density_, lowest, highest);
    if (mean > kBudgetSeconds * 1.2) {
        // Long frames: down by a fifth of the pixels' side, at once; at the lowest, the texts
        // go down to the layout's own pixels.
        if (density_ <= lowest && mode_ == GraphicsMode::Auto && pixelRatio > 1) plainBacking_ = true;
        density_ = std::max(lowest, density_ * 0.8f);
        roomyWindows_ = 0;
    } else if (mean < kBudgetSeconds * 1.08) {
        // Up again only after about two seconds with room, a little at a time: the world first,
        // then the texts.
        if (++roomyWindows_ >= 8) {
            if (density_ >= highest && plainBacking_)
                plainBacking_ = false;
            else
                density_ = std::min(highest, density_ * 1.1f);
            roomyWindows_ = 0;
        }
    } else {
        roomyWindows_ = 0;
    }
}

float ResolutionScale::Density(float pixelRatio) const {
    return std::clamp(density_, Lowest(pixelRatio), Highest(pixelRatio));
}

float ResolutionScale::SceneScale(float pixelRatio) const {
    if (!(pixelRatio > 0)) return 1;
    return std::min(1.0f, Density(pixelRatio) / pixelRatio);
}

int ResolutionScale::ShadowMapSize(int width, int height) const {
    const int size = ShadowMapSizeFor(width, height);
    return mode_ == GraphicsMode::Fast ? std::max(512, size / 2) : size;
}

}  // namespace tiltyard::render
