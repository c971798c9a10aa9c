#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Input.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::app {

// A timed input event of a script: {"t":1.5,"pointer":"down","x":540,"y":960}, "move"/"up";
// {"t":2,"joystick":[h,v]} or {"t":3,"joystick":null}; {"t":2,"key":"space","down":true};
// {"t":4,"click":"NAME"}; {"t":4,"field":"NAME","text":"..."}; {"t":5,"typed":"..."} (text as
// the keyboard types it into the focused field); {"t":6,"pad":{"stick":[x,y],"buttons":N}} (a
// gamepad's left stick and its buttons, bit 0 the bottom face button, then right, left, top,
// Start, Back) or {"t":7,"pad":null} (unplugged); {"t":8,"pause":true} (pause or resume).
struct ScriptEvent {
    enum Kind { Pointer, Joystick, JoystickRelease, KeyEvent, Click, Field, Typed, Pad, Pause };
    double t = 0;
    Kind kind = Pointer;
    int pointerAction = 0;  // 0 down, 1 move, 2 up
    float x = 0, y = 0;
    std::string name;  // key name, object name
    std::string text;
    bool down = true;       // a key's down, a pad plugged in, a pause asked for
    unsigned padButtons = 0;  // one bit a PadButton
};

// Parses a whole script; false with a one-line reason on anything malformed.
// The most an --input script may hold (a long recorded match is a few MB); a larger one is
// refused, not read into memory.
inline constexpr std::size_t kInputScriptMaxBytes = 64u << 20;
inline constexpr int kInputScriptMaxDepth = 16;
bool ParseInputScript(const std::string& json, std::vector<ScriptEvent>& out, std::string& error);
// The same checks on an already parsed array.
bool ParseInputScriptJson(const nlohmann::json& json, std::vector<ScriptEvent>& out, std::string& error);
// One event in the script's own form, as ParseInputScript reads it back.
nlohmann::json ScriptEventJson(const ScriptEvent& event);

// A pad event as the input layer's gamepad, and back.
GamepadState PadOf(const ScriptEvent& event);
ScriptEvent PadEvent(const GamepadState& pad);

// Feeds a script into the frame loop: input events before each frame, clicks and field edits
// right after the frame's input step.
class KeyboardFinger;

class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events);
    // Key events also go through the keyboard's finger, as the window's keys do; `typing`
    // says whether a text field has the keys.
    void UseKeyboard(KeyboardFinger* keyboard, std::function<bool()> typing) {
        keyboard_ = keyboard;
        typing_ = std::move(typing);
    }
    // Queue what is due by `frameTime` (the game time the next frame will have).
    void BeforeFrame(double frameTime);
    // Clicks and field edits that came due; warnings go to the log.
    void AfterInput(Scene& scene);
    bool Finished() const { return next_ >= events_.size() && actions_.empty(); }
    // Told of every event as it comes due (a recording of the run).
    std::function<void(const ScriptEvent&)> due;

private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<ScriptEvent> actions_;
    KeyboardFinger* keyboard_ = nullptr;
    std::function<bool()> typing_;
};

}  // namespace tiltyard::app
