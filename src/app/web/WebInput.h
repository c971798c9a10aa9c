#pragma once
// The page's events to the engine's input queue. Touch comes from the canvas's own touch events
// (one finger steers: the first one down is the pointer until it lifts; the handlers take the
// events, so the browser neither scrolls, zooms nor sends emulated mouse events); the mouse is
// the pointer on a desktop; keys steer unless a text field of the page has the focus.
#include <string>
#include <string_view>

namespace tiltyard::web {

class WebCanvas;

// The engine's name for a DOM key code ("KeyW" -> "w", "ArrowLeft" -> "left"); empty when the
// game has no use for the key.
std::string KeyNameFromCode(std::string_view code);

class WebInput {
public:
    explicit WebInput(const WebCanvas& canvas) : canvas_(canvas) {}
    void Install();
    // A lifted finger or button the page never reported (the tab was hidden mid-drag) is let go.
    void ReleaseAll();

    // The handlers' state: the finger that is the pointer (-1: none), the held mouse button.
    void Pointer(int action, long cssX, long cssY);
    bool TouchActive() const { return touchId >= 0; }
    long touchId = -1;
    bool mouseDown = false;

private:
    const WebCanvas& canvas_;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace tiltyard::web
