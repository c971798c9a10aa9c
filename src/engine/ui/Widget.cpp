/*
 * Converts positions between reference pixels and window pixels; the two conversions undo each
 * other and share OverlayScale's single factor for both axes.
 */
#include "engine/ui/Widget.h"

#include <algorithm>

namespace tiltyard {

float OverlayScale(int w, int h) {
    // A zero side would otherwise give a scale of 0, by which ScreenToReference divides.
    if (w <= 0 || h <= 0) return 1;
    return static_cast<float>(std::min(w, h)) / kReferenceWidth;
}

void ReferenceToScreen(float refX, float refY, const WidgetRect& r, int w, int h, float& x, float& y) {
    const float s = OverlayScale(w, h);
    // With anchorX 1 on a 2160 x 1080 screen, refX 980 gives 2160 - 100 = 2060.
    x = r.anchorX * static_cast<float>(w) + (refX - r.anchorX * kReferenceWidth) * s;
    y = r.anchorY * static_cast<float>(h) + (refY - r.anchorY * kReferenceHeight) * s;
}

void ScreenToReference(float x, float y, const WidgetRect& r, int w, int h, float& refX, float& refY) {
    const float s = OverlayScale(w, h);
    refX = (x - r.anchorX * static_cast<float>(w)) / s + r.anchorX * kReferenceWidth;
    refY = (y - r.anchorY * static_cast<float>(h)) / s + r.anchorY * kReferenceHeight;
}

}  // namespace tiltyard
