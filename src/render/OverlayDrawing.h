#pragma once
// Draws world texts and the screen overlay into Dear ImGui draw lists (internal to render/).
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include "render/DrawList.h"
#include "render/OverlayScaling.h"

namespace tiltyard::render {

struct OverlayFonts {
    ImFont* small = nullptr;  // crisp at small sizes
    ImFont* large = nullptr;  // crisp at big sizes
    ImFont* Pick(float pixelSize) const;
};

// Adds the packed font at two sizes to the atlas.
OverlayFonts AddOverlayFonts(ImFontAtlas& atlas);

struct OverlayCanvas {
    ImDrawList* drawList = nullptr;
    OverlayFonts fonts;
    float windowWidth = 0, windowHeight = 0;  // ImGui's display size
    double timeSeconds = 0;  // for the caret's blink
    std::vector<DrawnText>* drawn = nullptr;  // when set, every drawn text is listed here
};

// World texts go under the overlay; one that would cross a text the overlay drew
// (`overlayTexts`, from DrawOverlay) is left out, so a name label never writes over the
// leaderboard, and one wider than the window shrinks.
void DrawWorldTexts(const OverlayCanvas& canvas, const DrawList& list, const OverlayTransform& transform,
                    std::span<const DrawnText> overlayTexts);
void DrawOverlay(const OverlayCanvas& canvas, std::span<const OverlayItem> items, const OverlayTransform& transform);

}  // namespace tiltyard::render
