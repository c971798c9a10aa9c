#pragma once
#if TILTYARD_HAS_WINDOW
#include <string>

#include "render/DrawList.h"
#include "render/OverlayScaling.h"

namespace tiltyard {
class Scene;
}
namespace tiltyard::render {
class Renderer;
struct RenderTarget;
}  // namespace tiltyard::render

namespace tiltyard::app {

// Turns what the scene shows into the renderer's plain draw list: meshes, lines, sprites,
// particles and world texts from the 3D objects, and the overlay from the screen widgets.
// windowWidth/Height are the pixels the overlay is laid out in.
void BuildDrawList(Scene& scene, int windowWidth, int windowHeight, const render::OverlayTransform& overlay,
                   render::DrawList& out);

// One frame of the scene on screen: its draw list, with the overlay laid out for the target's
// window size, then drawn by `renderer`. `list` is reused from frame to frame.
void DrawScene(Scene& scene, render::Renderer& renderer, const render::RenderTarget& target, float deltaSeconds,
               render::DrawList& list);

// Text as it can be drawn: broken UTF-8 bytes replaced, cut to `maxCharacters` with an
// ellipsis. Labels keep their own text; only the drawing sees this.
std::string DrawableText(const std::string& text, std::size_t maxCharacters);

}  // namespace tiltyard::app
#endif
