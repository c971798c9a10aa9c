/*
 * Gathers pointer, key, text and gamepad input as it arrives and turns it into one steady picture
 * per frame. The queueing calls and SetGamepad store what they get, and BeginFrame applies it, so
 * it has to run before the game side reads the frame. The joystick override skips that path and
 * takes effect at once. Queued events also go straight to the listener, if one is set.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/RunContext.h"

namespace tiltyard {

InputState& Input() {
    static InputState state;
    // The comma expression gives the initialiser a value, so Keep runs once, on the first call.
    static const bool kept = (RunState::Keep(state), true);
    (void)kept;
    return state;
}

namespace {
struct Named {
    std::string_view name;
    Key key;
};
constexpr Named names[] = {
        {"w", Key::W},         {"a", Key::A},     {"s", Key::S},         {"d", Key::D},
        {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},   {"down", Key::Down},
        {"space", Key::Space}, {"escape", Key::Escape}, {"enter", Key::Enter}, {"backspace", Key::Backspace},
        {"f", Key::F},         {"q", Key::Q},     {"e", Key::E},         {"tab", Key::Tab},
        {"m", Key::M},
};
}  // namespace

Key KeyFromName(std::string_view n) {
    for (auto& k : names)
        if (k.name == n) return k.key;
    return Key::None;
}

std::string_view KeyName(Key key) {
    for (auto& k : names)
        if (k.key == key) return k.name;
    return {};
}

void InputState::QueuePointer(int action, float x, float y) {
    // Steering and the cameras divide and normalise pointer positions; a non-finite one would
    // spread through them, so it never gets in.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    queue_.push_back({Event::Pointer, action, x, y, Key::None});
    if (queued) queued({QueuedInput::Pointer, action, x, y, Key::None, action != 2, {}});
}
void InputState::QueueKey(Key key, bool down) {
    queue_.push_back({Event::KeyEvent, down ? 0 : 2, 0, 0, key});
    if (queued) queued({QueuedInput::KeyEvent, down ? 0 : 2, 0, 0, key, down, {}});
}
void InputState::QueueText(std::string_view utf8) {
    pendingText_.insert(pendingText_.end(), utf8.begin(), utf8.end());
    // The listener gets a view of the caller's text, so it must copy whatever it keeps.
    if (queued) queued({QueuedInput::Text, 0, 0, 0, Key::None, false, utf8});
}

void InputState::SetJoystickOverride(bool on, float h, float v) {
    // A non-finite value on either axis turns the override off and zeroes both.
    if (!std::isfinite(h) || !std::isfinite(v)) on = false;
    joystickOverride_ = on;
    joystick_[0] = on ? std::clamp(h, -1.0f, 1.0f) : 0;
    joystick_[1] = on ? std::clamp(v, -1.0f, 1.0f) : 0;
}

void InputState::SetGamepad(const GamepadState& pad) {
    pendingPad_ = pad;
    const bool finite = std::isfinite(pad.stickX) && std::isfinite(pad.stickY);
    pendingPad_.stickX = finite ? std::clamp(pad.stickX, -1.0f, 1.0f) : 0;
    pendingPad_.stickY = finite ? std::clamp(pad.stickY, -1.0f, 1.0f) : 0;
}

Vec2 StickPastDeadZone(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    const float length = std::sqrt(x * x + y * y);
    if (length <= kStickDeadZone) return {};
    // Rescaled so motion starts from 0 at the rim: (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5. A
    // corner such as (1, 1) has length 1.41 and is capped to length 1.
    const float scaled = std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone));
    return {x / length * scaled, y / length * scaled};
}

Vec2 InputState::PadStick() const { return pad_.connected ? StickPastDeadZone(pad_.stickX, pad_.stickY) : Vec2{}; }

void InputState::BeginFrame() {
    // Must run before pad_ is overwritten, as it compares the old pad with the new. A button
    // already down when a pad is plugged in counts as pressed.
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        padPressed_[b] = pendingPad_.connected && pendingPad_.buttons[b] && !(pad_.connected && pad_.buttons[b]);
    pad_ = pendingPad_;
    pointerDown_ = pointerUp_ = false;
    // A claim lasts as long as the press it took.
    if (!pointerHeld_) claimed_ = false;
    pressed_.fill(false);
    typed_.swap(pendingText_);
    pendingText_.clear();
    // Applied in arrival order, so a tap that begins and ends between two frames still sets both
    // pointerDown_ and pointerUp_.
    for (const Event& e : queue_) {
        if (e.kind == Event::Pointer) {
            // Held to the screen: two far-apart finite positions would overflow their difference.
            pointer_ = {e.x, e.y};
            if (screenWidth_ > 0 && screenHeight_ > 0) pointer_ = {std::clamp(e.x, 0.0f, screenWidth_), std::clamp(e.y, 0.0f, screenHeight_)};
            if (e.action == 0 && !pointerHeld_) {
                pointerHeld_ = true;
                pointerDown_ = true;
            } else if (e.action == 2 && pointerHeld_) {
                pointerHeld_ = false;
                pointerUp_ = true;
            }
        } else if (e.key != Key::None) {
            const int k = static_cast<int>(e.key);
            // A repeated down for a key already held is no new press.
            if (e.action == 0 && !held_[k]) pressed_[k] = true;
            held_[k] = e.action == 0;
        }
    }
    queue_.clear();
}

// This also drops the queued listener and the screen size, so both have to be set again.
void InputState::Reset() { *this = InputState{}; }

float InputState::Axis(std::string_view name) const {
    auto v = [this](Key neg1, Key neg2, Key pos1, Key pos2) {
        // A and Left together still give -1; opposite directions cancel to 0.
        float r = 0;
        if (KeyHeld(neg1) || KeyHeld(neg2)) r -= 1;
        if (KeyHeld(pos1) || KeyHeld(pos2)) r += 1;
        return r;
    };
    if (name == "Horizontal") return v(Key::A, Key::Left, Key::D, Key::Right);
    if (name == "Vertical") return v(Key::S, Key::Down, Key::W, Key::Up);
    return 0;
}

}  // namespace tiltyard
