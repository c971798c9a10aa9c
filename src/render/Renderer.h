#pragma once
// Draws a DrawList with OpenGL ES 3.0 (WebGL2): sky, one instanced draw per primitive kind
// lit by a directional light with a PCF shadow map (2048x2048 unless sized to the view), lines,
// sprites and particles,
// then world texts and the screen overlay through Dear ImGui.
// Needs a current GL context from Init to Shutdown; owns its own ImGui context.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "render/DrawList.h"
#include "render/OverlayScaling.h"
#include <vector>

namespace tiltyard::render {

struct RenderStats {
    int drawCalls = 0;            // every glDraw* of the frame, the overlay's included
    std::int64_t triangles = 0;   // shadow pass included
    int instances = 0;
    int sprites = 0;              // particles included
    int particles = 0;
    int skippedItems = 0;         // bad data left out
    double buildMicroseconds = 0; // CPU time to turn the draw list into GPU-ready lists
    double frameMicroseconds = 0; // CPU time of the whole Render call (GL calls included)
    int sceneWidth = 0, sceneHeight = 0;  // what the world was drawn at
    int shadowMapSize = 0;
    unsigned glError = 0;         // first glGetError() of the frame, 0 when clean
};

// Where to draw: the framebuffer in pixels, and the window size the overlay is laid out in
// (they differ on HiDPI screens).
struct RenderTarget {
    int framebufferWidth = 0, framebufferHeight = 0;
    float windowWidth = 0, windowHeight = 0;
    // The share of the framebuffer's resolution the world is drawn at: below 1 it is drawn
    // into a smaller buffer and stretched over the framebuffer, while texts and the overlay
    // keep the full resolution.
    float sceneScale = 1;
    // The shadow map's side in texels; 0 keeps the full-size one.
    int shadowMapSize = 0;
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders and builds meshes; returns a message when that fails.
    [[nodiscard]] std::optional<std::string> Init();
    void Shutdown();
    bool IsReady() const;

    void Render(const DrawList& list, const RenderTarget& target, float deltaSeconds);

    const RenderStats& Stats() const { return stats_; }
    OverlayScaling& Scaling() { return scaling_; }
    // The transform the last frame's overlay used (for mapping pointer positions).
    const OverlayTransform& LastOverlayTransform() const { return overlayTransform_; }
    void ResetParticles();
    // Every text the last frame drew, world labels and overlay alike, as it went on screen.
    const std::vector<DrawnText>& LastDrawnTexts() const { return drawnTexts_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    RenderStats stats_;
    OverlayScaling scaling_;
    OverlayTransform overlayTransform_;
    std::vector<DrawnText> drawnTexts_;
};

}  // namespace tiltyard::render
