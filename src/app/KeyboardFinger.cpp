/*
 * Turns steering keys, the strike key and a gamepad into pointer events of one simulated finger.
 * OnKey and OnPad lead to Steer and Strike, which press or lift according to down_ and
 * liftAfterFrame_; mouseHeld_ blocks both while the mouse has the pointer. AfterFrame has to
 * follow each frame, or a tap would never lift.
 */
#include "app/KeyboardFinger.h"

#include "engine/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Widget.h"

namespace tiltyard::app {

namespace {
// The joystick's place in the 1080x1920 reference layout, anchored to the bottom centre.
constexpr float kStickHomeX = 540, kStickHomeY = 420;
}  // namespace

bool TextFieldFocused(const Scene* scene) {
    if (!scene) return false;
    for (Component* c : scene->InputWidgets())
        if (auto* field = dynamic_cast<InputField*>(c); field && field->IsActiveAndEnabled() && field->focused) return true;
    return false;
}

void KeyboardFinger::PlaceForScreen(int width, int height) {
    ReferenceToScreen(kStickHomeX, kStickHomeY, WidgetRect{0, 0, 0.5f, 0}, width, height, homeX_, homeY_);
}

bool KeyboardFinger::Steers(Key key) {
    switch (key) {
        case Key::W: case Key::A: case Key::S: case Key::D:
        case Key::Up: case Key::Down: case Key::Left: case Key::Right: return true;
        default: return false;
    }
}

void KeyboardFinger::OnKey(Key key, bool down, bool typing) {
    if (!down || typing || mouseHeld_) return;
    if (Steers(key))
        Steer();
    else if (key == Key::Space)
        Strike();
}

void KeyboardFinger::OnPad(const GamepadState& pad) {
    const Vec2 stick = pad.connected ? StickPastDeadZone(pad.stickX, pad.stickY) : Vec2{};
    const bool steering = stick.x != 0 || stick.y != 0;
    const bool strike = pad.connected && pad.buttons[static_cast<int>(PadButton::South)];
    // Acts on changes only, so a stick held out presses once. The stored state below is updated
    // even while the mouse is held, so a button pressed then does not strike late.
    if (!mouseHeld_) {
        if (steering && !padSteering_) Steer();
        if (strike && !padStrikeHeld_) Strike();
    }
    padSteering_ = steering;
    padStrikeHeld_ = strike;
}

void KeyboardFinger::Steer() {
    if (down_) return;
    Input().QueuePointer(0, homeX_, homeY_);
    down_ = true;
    liftAfterFrame_ = false;
}

void KeyboardFinger::Strike() {
    // A resting finger is lifted, and with none down a tap begins. A second strike before
    // AfterFrame does nothing, as the tap is already under way.
    if (down_ && !liftAfterFrame_) {
        Input().QueuePointer(2, homeX_, homeY_);
        down_ = false;
    } else if (!down_) {
        Input().QueuePointer(0, homeX_, homeY_);
        down_ = true;
        liftAfterFrame_ = true;
    }
}

void KeyboardFinger::OnMouseButton(bool down, float x, float y) {
    mouseHeld_ = down;
    if (down && down_) {
        // The mouse takes over the finger that is already down.
        Input().QueuePointer(1, x, y);
        down_ = false;
        liftAfterFrame_ = false;
        return;
    }
    Input().QueuePointer(down ? 0 : 2, x, y);
}

void KeyboardFinger::AfterFrame() {
    if (!liftAfterFrame_) return;
    liftAfterFrame_ = false;
    if (down_) Input().QueuePointer(2, homeX_, homeY_);
    down_ = false;
}

}  // namespace tiltyard::app
