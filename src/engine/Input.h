#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tiltyard {

enum class Key : std::uint8_t {
    None, W, A, S, D, Left, Right, Up, Down, Space, Escape, Enter, Backspace, F, Q, E, Tab, M, Count
};
Key KeyFromName(std::string_view name);
// The name KeyFromName reads; empty for Key::None.
std::string_view KeyName(Key key);

// One event as a backend queued it, for whoever records a run's input.
struct QueuedInput {
    enum Kind : std::uint8_t { Pointer, KeyEvent, Text } kind = Pointer;
    int action = 0;  // pointer: 0 down, 1 move, 2 up
    float x = 0, y = 0;
    Key key = Key::None;
    bool down = false;
    std::string_view text;
};

struct Vec2 {
    float x = 0, y = 0;
};

// A gamepad's parts the game reads, named by place: South is the bottom face button (A).
enum class PadButton : std::uint8_t { South, East, West, North, Start, Back, Count };

// A gamepad as the backend last read it. The left stick is -1..1 on each axis, +x to the
// right and +y away from the player (up the screen), as the floating stick's values run.
struct GamepadState {
    bool connected = false;
    float stickX = 0, stickY = 0;
    std::array<bool, static_cast<int>(PadButton::Count)> buttons{};
};

// Sticks rest a little off centre: within this radius they read 0, beyond it the deflection is
// rescaled to start from 0, and it never exceeds length 1.
inline constexpr float kStickDeadZone = 0.2f;
Vec2 StickPastDeadZone(float x, float y);

// What the frame loop sees of the player's hands. Backends (script, window, browser) queue
// events; BeginFrame applies them, so "pressed this frame" means since the previous frame.
class InputState {
public:
    // Backend side.
    void QueuePointer(int action, float x, float y);  // action: 0 down, 1 move, 2 up
    void QueueKey(Key key, bool down);
    void QueueText(std::string_view utf8);
    void SetJoystickOverride(bool on, float h = 0, float v = 0);
    // The pad as read just before this frame; a pad plugged in or out between frames is simply
    // the next state. Applied by BeginFrame, so "pressed" means since the previous frame.
    // The stick is held to -1..1 before anything divides or scales it.
    void SetGamepad(const GamepadState& pad);
    // The screen pointers are held to (pixels, origin bottom left); 0 by 0 holds them nowhere.
    void SetScreen(float width, float height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }
    // The pad as the next frame will see it.
    const GamepadState& PendingGamepad() const { return pendingPad_; }
    void BeginFrame();
    void Reset();
    // Told of every pointer, key and text event as it is queued; empty: nobody listens.
    std::function<void(const QueuedInput&)> queued;

    // Game side. A press claimed by a widget (the pause button) is not seen here at all.
    bool PointerDown() const { return pointerDown_ && !claimed_; }   // a press began this frame
    bool PointerUp() const { return pointerUp_ && !claimed_; }       // a press ended this frame
    bool PointerHeld() const { return pointerHeld_ && !claimed_; }
    // The overlay's side: the press as it happened, and a widget's claim on it until it ends.
    bool RawPointerDown() const { return pointerDown_; }
    bool RawPointerUp() const { return pointerUp_; }
    void ClaimPointer() { claimed_ = true; }
    Vec2 PointerPosition() const { return pointer_; }   // screen pixels, origin bottom left
    bool KeyHeld(Key k) const { return held_[static_cast<int>(k)]; }
    bool KeyPressed(Key k) const { return pressed_[static_cast<int>(k)]; }
    float Axis(std::string_view name) const;  // "Horizontal", "Vertical": -1..1 from keys
    const std::vector<char>& TypedText() const { return typed_; }
    bool multiTouchEnabled = true;
    // The player plays on a touch screen (set by the browser back end); hints then speak of
    // fingers rather than of the mouse and keys.
    bool touchScreen = false;

    bool PadConnected() const { return pad_.connected; }
    bool PadHeld(PadButton b) const { return pad_.connected && pad_.buttons[static_cast<int>(b)]; }
    bool PadPressed(PadButton b) const { return padPressed_[static_cast<int>(b)]; }
    // The left stick past its dead zone; (0, 0) without a pad.
    Vec2 PadStick() const;

    bool JoystickOverridden() const { return joystickOverride_; }
    float JoystickHorizontal() const { return joystick_[0]; }
    float JoystickVertical() const { return joystick_[1]; }

private:
    struct Event {
        enum Kind : std::uint8_t { Pointer, KeyEvent } kind;
        int action;
        float x, y;
        Key key;
    };
    std::vector<Event> queue_;
    std::vector<char> pendingText_;
    std::vector<char> typed_;
    bool pointerDown_ = false, pointerUp_ = false, pointerHeld_ = false;
    bool claimed_ = false;
    Vec2 pointer_;
    std::array<bool, static_cast<int>(Key::Count)> held_{};
    std::array<bool, static_cast<int>(Key::Count)> pressed_{};
    GamepadState pendingPad_, pad_;
    float screenWidth_ = 0, screenHeight_ = 0;
    std::array<bool, static_cast<int>(PadButton::Count)> padPressed_{};
    bool joystickOverride_ = false;
    float joystick_[2] = {0, 0};
};

InputState& Input();

}  // namespace tiltyard
