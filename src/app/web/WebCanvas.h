#pragma once
// The page's canvas: its size in CSS pixels (what the game lays out and hit-tests in, origin
// bottom left like every screen position in the engine) and its backing store, CSS size times
// devicePixelRatio up to 2 (render::CappedPixelRatio): beyond that a phone fills far more
// pixels than it shows.
#include <optional>
#include <string>

namespace tiltyard::web {

struct CanvasSize {
    int cssWidth = 0, cssHeight = 0;        // layout pixels
    int pixelWidth = 0, pixelHeight = 0;    // backing store
    float pixelRatio = 1;                   // backing store pixels per CSS pixel
    bool operator==(const CanvasSize&) const = default;
};

class WebCanvas {
public:
    explicit WebCanvas(std::string selector = "#canvas") : selector_(std::move(selector)) {}
    // Creates the WebGL2 context; the reason when the browser has none.
    [[nodiscard]] std::optional<std::string> CreateContext();
    // Re-reads the CSS size and the pixel ratio (they change on resize, rotation and zoom) and
    // resizes the backing store when they did. Cheap when nothing changed.
    // `maxRatio` caps the backing store's pixels per CSS pixel further.
    const CanvasSize& Update(float maxRatio = 2);
    const CanvasSize& Size() const { return size_; }
    const std::string& Selector() const { return selector_; }

private:
    std::string selector_;
    CanvasSize size_;
};

}  // namespace tiltyard::web
