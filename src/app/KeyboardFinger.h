#pragma once
#include "engine/Input.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::app {

// True while a text field of the scene has the keyboard (keys then type, not steer).
bool TextFieldFocused(const Scene* scene);

// The keyboard as a finger on the screen. A steering key (WASD, arrows) puts a finger down at
// the stick's home, where the floating stick then shows the keys' deflection (the joystick reads
// the keys itself); letting go of the keys keeps the finger down, so the rider stands and keeps
// aiming. Space lifts the finger, which is the strike; with no finger down it taps: down now,
// up after the next frame, so the rider searches for a target once before it lets go.
// The mouse stays the primary pointer: while its button is held, keys only deflect the stick.
// A gamepad is a keyboard of its own here: pushing the left stick out of its dead zone is the
// steering key, the bottom face button (A) is space.
class KeyboardFinger {
public:
    // Where the keyboard's finger touches, in screen pixels (origin bottom left).
    void SetHome(float x, float y) {
        homeX_ = x;
        homeY_ = y;
    }
    // Puts the home on the joystick's place in the arena's layout, for a screen of this size.
    void PlaceForScreen(int width, int height);
    // A key went down or up; `typing` when a text field takes the keys, which then steer nothing.
    void OnKey(Key key, bool down, bool typing);
    void OnMouseButton(bool down, float x, float y);
    // The pad as read before the next frame.
    void OnPad(const GamepadState& pad);
    // Call once after every frame: lifts a tapped finger.
    void AfterFrame();
    bool FingerDown() const { return down_; }

    static bool Steers(Key key);

private:
    void Steer();
    void Strike();
    float homeX_ = 0, homeY_ = 0;
    bool padSteering_ = false, padStrikeHeld_ = false;
    bool down_ = false;         // the keyboard's own finger is on the screen
    bool mouseHeld_ = false;
    bool liftAfterFrame_ = false;
};

}  // namespace tiltyard::app
