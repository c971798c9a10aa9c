#pragma once
#if TILTYARD_HAS_WINDOW
#include <string>

#include "render/DrawList.h"
#include "render/OverlayScaling.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::app {

// Turns what the scene shows into the renderer's plain draw list: meshes, lines, sprites,
// particles and world texts from the 3D objects, and the overlay from the screen widgets.
// windowWidth/Height are the pixels the overlay is laid out in.
void BuildDrawList(Scene& scene, int windowWidth, int windowHeight, const render::OverlayTransform& overlay,
                   render::DrawList& out);

// Text as it can be drawn: broken UTF-8 bytes replaced, cut to `maxCharacters` with an
// ellipsis. Labels keep their own text; only the drawing sees this.
std::string DrawableText(const std::string& text, std::size_t maxCharacters);

}  // namespace tiltyard::app
#endif
