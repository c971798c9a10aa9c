#pragma once
// How the overlay's reference pixels map to the window. The game's rule (`byShorterSide`, the
// default) maps the window's shorter side to the reference's shorter side, so a phone turned
// sideways keeps its text size and gains room along the longer side; widgets keep to their
// anchors. The other rule is "match width or height": the scale is a blend, in log space, of
// width/referenceWidth and height/referenceHeight; with `keepInside` it is capped so the whole
// reference rectangle fits the window. Either way the reference rectangle is centred.
#include <span>
#include <string>
#include <vector>

#include "render/DrawList.h"

namespace tiltyard::render {

struct OverlayScaling {
    float referenceWidth = 1080;
    float referenceHeight = 1920;
    float matchWidthOrHeight = 0.5f;  // 0 = match width, 1 = match height
    bool keepInside = true;
    bool byShorterSide = true;
    // No overlay text is drawn smaller than this many window pixels (CSS pixels in a browser),
    // however small the window.
    float minimumTextPixels = 12;
};

struct OverlayTransform {
    float scale = 1;  // window pixels per reference pixel
    // Window position (pixels, origin bottom-left) of the reference origin.
    float offsetX = 0, offsetY = 0;
    // The window's extent in reference pixels (may start below 0 and end past the reference size).
    Rect visible;
    float minimumTextPixels = 0;

    Vec2 ToWindow(Vec2 reference) const { return {offsetX + reference.x * scale, offsetY + reference.y * scale}; }
    Vec2 ToReference(Vec2 window) const { return {(window.x - offsetX) / scale, (window.y - offsetY) / scale}; }
    Rect ToWindow(const Rect& r) const {
        return {offsetX + r.x * scale, offsetY + r.y * scale, r.width * scale, r.height * scale};
    }
};

// One text as it went on screen: its box in window pixels (origin top left) and its size.
struct DrawnText {
    Rect box;  // x, y = top-left corner
    float pixelSize = 0;
    bool inWorld = false;
    std::string text;
};

// The texts the overlay's items would put on screen, each item's in the order of the items (an
// item with no text adds none), laid out with the packed font as DrawOverlay lays them out; no
// GPU is needed. For checks that a text keeps inside its widget.
std::vector<DrawnText> MeasureOverlayTexts(std::span<const OverlayItem> items, const OverlayTransform& transform,
                                           float windowWidth, float windowHeight);

// windowWidth/Height in the pixels the overlay is drawn in (window pixels, not framebuffer).
// A degenerate window or scaling gives the identity transform.
OverlayTransform ComputeOverlayTransform(const OverlayScaling& scaling, float windowWidth, float windowHeight);

}  // namespace tiltyard::render
