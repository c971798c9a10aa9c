#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tiltyard {

enum class Key : std::uint8_t {
    None, W, A, S, D, Left, Right, Up, Down, Space, Escape, Enter, Backspace, F, Q, E, Tab, Count
};
Key KeyFromName(std::string_view name);

struct Vec2 {
    float x = 0, y = 0;
};

// What the frame loop sees of the player's hands. Backends (script, window, browser) queue
// events; BeginFrame applies them, so "pressed this frame" means since the previous frame.
class InputState {
public:
    // Backend side.
    void QueuePointer(int action, float x, float y);  // action: 0 down, 1 move, 2 up
    void QueueKey(Key key, bool down);
    void QueueText(std::string_view utf8);
    void SetJoystickOverride(bool on, float h = 0, float v = 0);
    void BeginFrame();
    void Reset();

    // Game side.
    bool PointerDown() const { return pointerDown_; }   // a press began this frame
    bool PointerUp() const { return pointerUp_; }       // a press ended this frame
    bool PointerHeld() const { return pointerHeld_; }
    Vec2 PointerPosition() const { return pointer_; }   // screen pixels, origin bottom left
    bool KeyHeld(Key k) const { return held_[static_cast<int>(k)]; }
    bool KeyPressed(Key k) const { return pressed_[static_cast<int>(k)]; }
    float Axis(std::string_view name) const;  // "Horizontal", "Vertical": -1..1 from keys
    const std::vector<char>& TypedText() const { return typed_; }
    bool multiTouchEnabled = true;
    // The player plays on a touch screen (set by the browser back end); hints then speak of
    // fingers rather than of the mouse and keys.
    bool touchScreen = false;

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
    Vec2 pointer_;
    std::array<bool, static_cast<int>(Key::Count)> held_{};
    std::array<bool, static_cast<int>(Key::Count)> pressed_{};
    bool joystickOverride_ = false;
    float joystick_[2] = {0, 0};
};

InputState& Input();

}  // namespace tiltyard
