/*
 * Keeps a canvas's drawing buffer in step with its size on the page and opens a WebGL2 context on
 * it. Update measures the element, compares the result with the size it last stored, and resizes
 * the buffer only when they differ. CreateContext runs that once, then creates the context and
 * makes it current, handing back a message if either step fails.
 */
#include "app/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "render/ResolutionScale.h"

namespace tiltyard::web {

std::optional<std::string> WebCanvas::CreateContext() {
    // Sized first: the drawing buffer is then allocated once, at its final size.
    Update();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector_.c_str(), &attributes);
    if (context <= 0) return "this browser cannot draw with WebGL2 (error " + std::to_string(static_cast<long>(context)) + ")";
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
        return std::string("the WebGL2 context cannot be made current");
    return std::nullopt;
}

const CanvasSize& WebCanvas::Update(float maxRatio) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
    // A maxRatio below 1 counts as 1, so the caller can lower sharpness but not below one pixel
    // per CSS pixel. At a ratio of 1.5, a canvas 390 CSS pixels wide gets a buffer 585 wide.
    const double ratio = std::min<double>(render::CappedPixelRatio(emscripten_get_device_pixel_ratio()), std::max(1.0f, maxRatio));
    CanvasSize next;
    next.cssWidth = std::max(1, static_cast<int>(std::lround(cssWidth)));
    next.cssHeight = std::max(1, static_cast<int>(std::lround(cssHeight)));
    next.pixelWidth = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    next.pixelHeight = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    next.pixelRatio = static_cast<float>(ratio);
    // Setting a canvas's size clears it, even to the same numbers, so an unchanged size must leave
    // here.
    if (next == size_) return size_;
    emscripten_set_canvas_element_size(selector_.c_str(), next.pixelWidth, next.pixelHeight);
    size_ = next;
    return size_;
}

}  // namespace tiltyard::web
