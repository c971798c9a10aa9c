#pragma once
#include "core/Math.h"

namespace tiltyard {

// Screen widgets are laid out in reference pixels (1080 x 1920, origin bottom left): a widget's
// object position is its centre there, `size` its extent. The overlay scales to the window by
// its shorter side: that side is 1080 reference pixels long, portrait or landscape, so text
// keeps its size when a phone turns and the longer side simply gives more room.
inline constexpr float kReferenceWidth = 1080;
inline constexpr float kReferenceHeight = 1920;

struct WidgetRect {
    float width = 100;
    float height = 100;
    // The screen point the widget keeps its distance to when the window's shape differs from
    // the reference: (0.5, 1) sticks to the top centre, (0, 0) to the bottom left.
    float anchorX = 0.5f;
    float anchorY = 0.5f;
};

// Window pixels per reference pixel on a screen of w x h pixels: shorter side / 1080.
float OverlayScale(int screenWidth, int screenHeight);
// Reference position (with the widget's anchor) to screen pixels, and back.
void ReferenceToScreen(float refX, float refY, const WidgetRect& rect, int screenWidth, int screenHeight, float& x, float& y);
void ScreenToReference(float x, float y, const WidgetRect& rect, int screenWidth, int screenHeight, float& refX, float& refY);

}  // namespace tiltyard
