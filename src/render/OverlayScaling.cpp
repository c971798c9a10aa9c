/*
 * Turns a window size and a scaling rule into one uniform scale plus a centring offset. The
 * visible area then comes from running the window's extent back through that same mapping, so the
 * two cannot disagree.
 */
#include "render/OverlayScaling.h"

#include <algorithm>
#include <cmath>

namespace tiltyard::render {

OverlayTransform ComputeOverlayTransform(const OverlayScaling& scaling, float windowWidth, float windowHeight) {
    OverlayTransform t;
    const bool usable = windowWidth > 0 && windowHeight > 0 && scaling.referenceWidth > 0 &&
                        scaling.referenceHeight > 0 && std::isfinite(windowWidth) && std::isfinite(windowHeight);
    if (!usable) {
        t.visible = {0, 0, std::max(windowWidth, 0.0f), std::max(windowHeight, 0.0f)};
        return t;
    }
    const float widthScale = windowWidth / scaling.referenceWidth;
    const float heightScale = windowHeight / scaling.referenceHeight;
    float scale = 1;
    if (scaling.byShorterSide) {
        scale = std::min(windowWidth, windowHeight) / std::min(scaling.referenceWidth, scaling.referenceHeight);
    } else {
        const float match = std::clamp(scaling.matchWidthOrHeight, 0.0f, 1.0f);
        // Averaging logarithms lets opposite changes cancel: with match 0.5, a window twice as
        // wide and half as high gives exp2(0.5 - 0.5) = 1.
        scale = std::exp2((1.0f - match) * std::log2(widthScale) + match * std::log2(heightScale));
        if (scaling.keepInside) scale = std::min(scale, std::min(widthScale, heightScale));
    }
    t.scale = scale;
    t.minimumTextPixels = std::isfinite(scaling.minimumTextPixels) ? std::clamp(scaling.minimumTextPixels, 0.0f, 200.0f) : 0.0f;
    // With the defaults, a 1920 x 1080 window has scale 1 and offsets 420 and -420, so the visible
    // area starts at x = -420, y = 420.
    t.offsetX = (windowWidth - scaling.referenceWidth * scale) * 0.5f;
    t.offsetY = (windowHeight - scaling.referenceHeight * scale) * 0.5f;
    t.visible = {-t.offsetX / scale, -t.offsetY / scale, windowWidth / scale, windowHeight / scale};
    return t;
}

}  // namespace tiltyard::render
