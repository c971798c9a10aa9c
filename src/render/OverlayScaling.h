#pragma once
// How the overlay's reference pixels map to the window. The rule is the canvas scaler's
// "match width or height": the scale is a blend, in log space, of width/referenceWidth and
// height/referenceHeight. With `keepInside` (the default) the scale is capped so the whole
// reference rectangle fits the window; it is then centred, and what is left over shows as
// extra room at the sides (landscape) or above and below (tall phones).
#include "render/DrawList.h"

namespace tiltyard::render {

struct OverlayScaling {
    float referenceWidth = 1080;
    float referenceHeight = 1920;
    float matchWidthOrHeight = 0.5f;  // 0 = match width, 1 = match height
    bool keepInside = true;
};

struct OverlayTransform {
    float scale = 1;  // window pixels per reference pixel
    // Window position (pixels, origin bottom-left) of the reference origin.
    float offsetX = 0, offsetY = 0;
    // The window's extent in reference pixels (may start below 0 and end past the reference size).
    Rect visible;

    Vec2 ToWindow(Vec2 reference) const { return {offsetX + reference.x * scale, offsetY + reference.y * scale}; }
    Vec2 ToReference(Vec2 window) const { return {(window.x - offsetX) / scale, (window.y - offsetY) / scale}; }
    Rect ToWindow(const Rect& r) const {
        return {offsetX + r.x * scale, offsetY + r.y * scale, r.width * scale, r.height * scale};
    }
};

// windowWidth/Height in the pixels the overlay is drawn in (window pixels, not framebuffer).
// A degenerate window or scaling gives the identity transform.
OverlayTransform ComputeOverlayTransform(const OverlayScaling& scaling, float windowWidth, float windowHeight);

}  // namespace tiltyard::render
