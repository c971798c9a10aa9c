#pragma once
// The page's events to the engine's input queue. Touch comes from the canvas's own touch events
// (one finger steers: the first one down is the pointer until it lifts; the handlers take the
// events, so the browser neither scrolls, zooms nor sends emulated mouse events); the mouse is
// the pointer on a desktop; keys steer and strike as in the window (the keyboard's finger)
// unless a text field of the page has the focus.
#include <string>
#include <string_view>

#include "app/KeyboardFinger.h"

namespace tiltyard::web {

class WebCanvas;

// The engine's name for a DOM key code ("KeyW" -> "w", "ArrowLeft" -> "left"); empty when the
// game has no use for the key.
std::string KeyNameFromCode(std::string_view code);

class WebInput {
public:
    explicit WebInput(const WebCanvas& canvas) : canvas_(canvas) {}
    void Install();
    // After every frame: lifts the keyboard's tapped finger, follows the canvas's size.
    void AfterFrame();
    // A finger or button held when the tab was hidden is let go: its release never comes.
    void ReleaseAll();
    // Before every frame: the first pad of the browser's Gamepad API (standard layout) goes to
    // the input layer and to the keyboard's finger; a pad plugged in meanwhile is simply there.
    void ReadGamepad();

    // From the handlers: the finger or mouse button that is the pointer, in CSS pixels.
    void Press(long cssX, long cssY);
    void Move(long cssX, long cssY);
    void Release(long cssX, long cssY);
    void Key(tiltyard::Key key, bool down);

    long touchId = -1;       // the finger that is the pointer, -1: none
    bool mouseDown = false;  // the mouse button that is

private:
    void ToScreen(long cssX, long cssY);
    const WebCanvas& canvas_;
    app::KeyboardFinger keyboard_;
    float x_ = 0, y_ = 0;
    int placedFor_[2] = {0, 0};
};

}  // namespace tiltyard::web
