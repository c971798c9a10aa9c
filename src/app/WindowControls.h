#pragma once
// The window's own controls, apart from the game's keys: F11 or Alt+Enter toggles full screen;
// losing the keyboard focus or being minimised pauses the game (Escape and a pad's Start pause
// it in the engine, in every front end). The pad the window reads is handed to the input layer.
#include "engine/Input.h"
#include "render/Window.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

class KeyboardFinger;

enum class WindowAction { None, ToggleFullscreen };

// What a window event asks of the window itself; None leaves the event to the game.
WindowAction ActionFor(const render::WindowEvent& e);

// Whether the player went away from the window (it lost the keyboard focus or was minimised),
// as seen once per frame: a window manager that takes the focus and gives it back within one
// round of events (some do as a window opens) is no reason to pause.
class AwayWatch {
public:
    // Not `watching`: timed and recorded runs play on whatever the desktop does.
    explicit AwayWatch(bool watching = true) : watching_(watching) {}
    // True when the player has just gone away.
    bool WentAway(bool focused, bool minimised) {
        const bool away = !focused || minimised;
        const bool went = away && !away_;
        away_ = away;
        return went && watching_;
    }

private:
    bool watching_;
    bool away_ = false;
};

// The pad as the window read it, in the input layer's terms (its stick's y grows upwards).
GamepadState ToGamepad(const render::PadState& pad);

// Acts on the event; true when it was the window's alone (the game never sees it).
bool HandleWindowControl(const render::WindowEvent& e, render::Window& window, Runtime& runtime);

// Before each frame: the pad read now goes to the input layer and to the keyboard's finger, and
// a player who went away finds the game paused.
void BeforeWindowFrame(const render::Window& window, AwayWatch& away, KeyboardFinger& finger, Runtime& runtime);

}  // namespace tiltyard::app
