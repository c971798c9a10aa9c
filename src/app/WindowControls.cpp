/*
 * Stands between the window and the engine. HandleWindowControl runs per event and asks ActionFor
 * whether the event belongs to the window, acting on it before the game sees it. BeforeWindowFrame
 * runs once per frame, hands one and the same pad reading to the keyboard's finger and the input
 * layer, and pauses the game when the player leaves.
 */
#if TILTYARD_HAS_WINDOW
#include "app/WindowControls.h"

#include "app/KeyboardFinger.h"
#include "engine/Runtime.h"

namespace tiltyard::app {

WindowAction ActionFor(const render::WindowEvent& e) {
    using Kind = render::WindowEventKind;
    switch (e.kind) {
        case Kind::KeyDown:
            // Holding F11 down would otherwise flip the screen mode back and forth.
            if (e.repeat) return WindowAction::None;
            if (e.key == "f11" || (e.key == "enter" && e.alt)) return WindowAction::ToggleFullscreen;
            return WindowAction::None;
        default: return WindowAction::None;
    }
}

GamepadState ToGamepad(const render::PadState& pad) {
    using P = render::PadState;
    GamepadState state;
    state.connected = pad.connected;
    // An unplugged pad yields the default state, so no button or stick value lingers from it.
    if (!pad.connected) return state;
    state.stickX = pad.axes[P::LeftX];
    // The window's axis grows downwards, so a stick pushed fully up reads -1 and becomes +1.
    state.stickY = -pad.axes[P::LeftY];
    auto set = [&](PadButton b, bool on) { state.buttons[static_cast<int>(b)] = on; };
    set(PadButton::South, pad.buttons[P::A]);
    set(PadButton::East, pad.buttons[P::B]);
    set(PadButton::West, pad.buttons[P::X]);
    set(PadButton::North, pad.buttons[P::Y]);
    set(PadButton::Start, pad.buttons[P::Start]);
    set(PadButton::Back, pad.buttons[P::Back]);
    return state;
}

bool HandleWindowControl(const render::WindowEvent& e, render::Window& window, Runtime&) {
    switch (ActionFor(e)) {
        case WindowAction::ToggleFullscreen: window.SetFullscreen(!window.Fullscreen()); return true;
        case WindowAction::None: break;
    }
    // The release of the Enter that went down with Alt is the window's too.
    return e.kind == render::WindowEventKind::KeyUp && e.key == "enter" && e.alt;
}

void BeforeWindowFrame(const render::Window& window, AwayWatch& away, KeyboardFinger& finger, Runtime& runtime) {
    const GamepadState pad = ToGamepad(window.Gamepad());
    finger.OnPad(pad);
    Input().SetGamepad(pad);
    // WentAway is true only on the frame the player leaves, and nothing here unpauses, so coming
    // back does not resume the game.
    if (away.WentAway(window.Focused(), window.Minimised())) runtime.SetPaused(true);
}

}  // namespace tiltyard::app
#endif
