/*
 * Reads input scripts, writes events back as JSON and plays them into the game. Parsing checks
 * each event and sorts the list by time, which the player relies on as it walks forward with a
 * single index. Before a frame it hands the due events to the input, the keyboard finger or the
 * runtime; clicks and field texts are held back until the scene has taken its input, then applied
 * by object name. The pad conversions let a recording store the pad's state as an event and a
 * replay rebuild it.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/KeyboardFinger.h"
#include "engine/Input.h"
#include "engine/JsonFile.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Overlay.h"

namespace tiltyard::app {
namespace {
// False for a missing key, a value that is not a number or one that is not finite. A number that
// is not finite has already been written to out, so callers use out only after true.
bool Number(const nlohmann::json& e, const char* key, double& out) {
    auto it = e.find(key);
    if (it == e.end() || !it->is_number()) return false;
    out = it->get<double>();
    return std::isfinite(out);
}
}  // namespace

// Limits the nesting depth while parsing, then leaves the events themselves to
// ParseInputScriptJson, which also takes JSON that is already parsed.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    std::string why;
    auto json = ParseBoundedJson(text, kInputScriptMaxDepth, &why);
    if (!json) {
        error = "input script is " + why;
        return false;
    }
    return ParseInputScriptJson(*json, out, error);
}

// Stops at the first bad event and names it by its index in the array, counted from 0. On failure
// out may still hold the events before it, so it is only usable after true. An empty array is a
// valid script without events.
bool ParseInputScriptJson(const nlohmann::json& json, std::vector<ScriptEvent>& out, std::string& error) {
    out.clear();
    if (!json.is_array()) {
        error = "input script must be a JSON array of events";
        return false;
    }
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto& e = json[i];
        const std::string where = "input script event " + std::to_string(i);
        if (!e.is_object()) {
            error = where + " is not an object";
            return false;
        }
        ScriptEvent ev;
        if (!Number(e, "t", ev.t) || ev.t < 0) {
            error = where + " needs a time \"t\" of 0 or more seconds";
            return false;
        }
        // The first kind found in this chain decides, and other keys are ignored: an event with
        // both "pointer" and "key" is a pointer event.
        if (auto p = e.find("pointer"); p != e.end()) {
            // A value that is not a string becomes empty text and so ends in the same error as an
            // unknown action.
            const std::string action = p->is_string() ? p->get<std::string>() : "";
            ev.kind = ScriptEvent::Pointer;
            if (action == "down")
                ev.pointerAction = 0;
            else if (action == "move")
                ev.pointerAction = 1;
            else if (action == "up")
                ev.pointerAction = 2;
            else {
                error = where + ": \"pointer\" must be \"down\", \"move\" or \"up\"";
                return false;
            }
            double x, y;
            if (!Number(e, "x", x) || !Number(e, "y", y)) {
                error = where + ": a pointer event needs numbers \"x\" and \"y\"";
                return false;
            }
            // The screen works in floats: a double past their range would arrive as infinity.
            if (!std::isfinite(static_cast<float>(x)) || !std::isfinite(static_cast<float>(y))) {
                error = where + ": pointer \"x\" and \"y\" must be finite screen pixels, not " + e["x"].dump() + ", " + e["y"].dump();
                return false;
            }
            // Not limited to the screen: negative pixels or ones past the edge are kept as given.
            ev.x = static_cast<float>(x);
            ev.y = static_cast<float>(y);
        } else if (auto j = e.find("joystick"); j != e.end()) {
            if (j->is_null()) {
                ev.kind = ScriptEvent::JoystickRelease;
            } else if (j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number()) {
                ev.kind = ScriptEvent::Joystick;
                // Values out of range are pulled in, not refused: [3, -0.5] becomes (1, -0.5).
                ev.x = std::clamp((*j)[0].get<float>(), -1.0f, 1.0f);
                ev.y = std::clamp((*j)[1].get<float>(), -1.0f, 1.0f);
                if (!std::isfinite(ev.x) || !std::isfinite(ev.y)) {
                    error = where + ": joystick values must be finite";
                    return false;
                }
            } else {
                error = where + ": \"joystick\" must be [h, v] or null";
                return false;
            }
        } else if (auto k = e.find("key"); k != e.end()) {
            // Unknown names are refused here because the event keeps only the name, and the player
            // looks the key up again when the event is due.
            if (!k->is_string() || KeyFromName(k->get<std::string>()) == Key::None) {
                error = where + ": unknown key";
                return false;
            }
            ev.kind = ScriptEvent::KeyEvent;
            ev.name = k->get<std::string>();
            auto d = e.find("down");
            if (d == e.end() || !d->is_boolean()) {
                error = where + ": a key event needs \"down\": true or false";
                return false;
            }
            ev.down = d->get<bool>();
        } else if (auto c = e.find("click"); c != e.end()) {
            if (!c->is_string() || c->get<std::string>().empty()) {
                error = where + ": \"click\" needs an object name";
                return false;
            }
            ev.kind = ScriptEvent::Click;
            ev.name = c->get<std::string>();
        } else if (auto f = e.find("field"); f != e.end()) {
            auto t = e.find("text");
            // Only the types are checked, so an empty text is accepted.
            if (!f->is_string() || t == e.end() || !t->is_string()) {
                error = where + ": a field event needs \"field\" and \"text\" strings";
                return false;
            }
            ev.kind = ScriptEvent::Field;
            ev.name = f->get<std::string>();
            ev.text = t->get<std::string>();
        } else if (auto typed = e.find("typed"); typed != e.end()) {
            if (!typed->is_string()) {
                error = where + ": \"typed\" needs a string";
                return false;
            }
            ev.kind = ScriptEvent::Typed;
            ev.text = typed->get<std::string>();
        } else if (auto pad = e.find("pad"); pad != e.end()) {
            ev.kind = ScriptEvent::Pad;
            // For a pad, down means connected; null is a pad that is gone, with no stick or
            // buttons read.
            ev.down = !pad->is_null();
            if (ev.down) {
                // A pad that is not an object gives end() for both lookups, so it fails the same
                // check as one with a missing member.
                const auto stick = pad->is_object() ? pad->find("stick") : pad->end();
                const auto buttons = pad->is_object() ? pad->find("buttons") : pad->end();
                if (stick == pad->end() || !stick->is_array() || stick->size() != 2 || !(*stick)[0].is_number() ||
                    !(*stick)[1].is_number() || buttons == pad->end() || !buttons->is_number_unsigned()) {
                    error = where + ": \"pad\" must be {\"stick\":[x,y],\"buttons\":N} or null";
                    return false;
                }
                const double x = (*stick)[0].get<double>(), y = (*stick)[1].get<double>();
                // Checked before clamping, so 1e300 is an error while 2 simply becomes 1.
                if (!std::isfinite(static_cast<float>(x)) || !std::isfinite(static_cast<float>(y))) {
                    error = where + ": pad stick values must be finite";
                    return false;
                }
                ev.x = static_cast<float>(std::clamp(x, -1.0, 1.0));
                ev.y = static_cast<float>(std::clamp(y, -1.0, 1.0));
                // Keeps one bit for each known button and drops higher ones: with a Count of 4 the
                // mask would be 15, and 19 would become 3.
                ev.padButtons = static_cast<unsigned>(buttons->get<std::uint64_t>() & ((1u << static_cast<int>(PadButton::Count)) - 1));
            }
        } else if (auto pause = e.find("pause"); pause != e.end()) {
            if (!pause->is_boolean()) {
                error = where + ": \"pause\" needs true or false";
                return false;
            }
            ev.kind = ScriptEvent::Pause;
            ev.down = pause->get<bool>();
        } else {
            error = where + " has no pointer, joystick, key, click, field, typed, pad or pause";
            return false;
        }
        out.push_back(std::move(ev));
    }
    // Stable, so events with the same time keep the script's order: a "down" and an "up" both at
    // 1.0 stay a press followed by a release.
    std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.t < b.t; });
    return true;
}

// The inverse of ParseInputScriptJson: each kind is written under the key the parser looks for, so
// the result can be read back as the same kind of event.
nlohmann::json ScriptEventJson(const ScriptEvent& e) {
    nlohmann::json j = {{"t", e.t}};
    switch (e.kind) {
        case ScriptEvent::Pointer:
            // Actions other than 0 and 1 are written as "up".
            j["pointer"] = e.pointerAction == 0 ? "down" : e.pointerAction == 1 ? "move" : "up";
            j["x"] = e.x;
            j["y"] = e.y;
            break;
        case ScriptEvent::Joystick: j["joystick"] = {e.x, e.y}; break;
        case ScriptEvent::JoystickRelease: j["joystick"] = nullptr; break;
        case ScriptEvent::KeyEvent:
            j["key"] = e.name;
            j["down"] = e.down;
            break;
        case ScriptEvent::Click: j["click"] = e.name; break;
        case ScriptEvent::Field:
            j["field"] = e.name;
            j["text"] = e.text;
            break;
        case ScriptEvent::Typed: j["typed"] = e.text; break;
        case ScriptEvent::Pad:
            if (e.down) {
                j["pad"] = {{"stick", {e.x, e.y}}, {"buttons", e.padButtons}};
            } else {
                j["pad"] = nullptr;
            }
            break;
        case ScriptEvent::Pause: j["pause"] = e.down; break;
    }
    return j;
}

// Unpacks the button bits, bit b for button b; PadEvent packs them the same way, and both must
// keep that numbering for recorded pads to replay correctly.
GamepadState PadOf(const ScriptEvent& e) {
    GamepadState pad;
    pad.connected = e.down;
    pad.stickX = e.x;
    pad.stickY = e.y;
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) pad.buttons[static_cast<std::size_t>(b)] = (e.padButtons >> b) & 1u;
    return pad;
}

ScriptEvent PadEvent(const GamepadState& pad) {
    ScriptEvent e;
    e.kind = ScriptEvent::Pad;
    e.down = pad.connected;
    // A pad that is not connected carries no stick or buttons, matching the null it is written as.
    if (!pad.connected) return e;
    e.x = pad.stickX;
    e.y = pad.stickY;
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        if (pad.buttons[static_cast<std::size_t>(b)]) e.padButtons |= 1u << b;
    return e;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

// Applies the events due by this frame's time, each once, since next_ only moves forward. Events
// whose times fall between two frames all go into the later one, in order.
void ScriptPlayer::BeforeFrame(double frameTime) {
    constexpr double kTolerance = 1e-6;
    // The tolerance absorbs rounding in summed frame times: at 0.5 an event stamped 0.5000005
    // still runs now instead of a frame late.
    while (next_ < events_.size() && events_[next_].t <= frameTime + kTolerance) {
        const ScriptEvent& e = events_[next_++];
        // Told before the event takes effect. The recorder listens here for joystick, click and
        // field events, which it would not hear from the input queue.
        if (due) due(e);
        switch (e.kind) {
            case ScriptEvent::Pointer: Input().QueuePointer(e.pointerAction, e.x, e.y); break;
            case ScriptEvent::Joystick: Input().SetJoystickOverride(true, e.x, e.y); break;
            case ScriptEvent::JoystickRelease: Input().SetJoystickOverride(false); break;
            case ScriptEvent::KeyEvent:
                Input().QueueKey(KeyFromName(e.name), e.down);
                // The keyboard finger gets the key besides the queue, along with whether a text
                // field is being typed into at this moment; without a typing_ callback that counts
                // as no.
                if (keyboard_) keyboard_->OnKey(KeyFromName(e.name), e.down, typing_ && typing_());
                break;
            case ScriptEvent::Typed: Input().QueueText(e.text); break;
            case ScriptEvent::Pad: {
                const GamepadState pad = PadOf(e);
                Input().SetGamepad(pad);
                if (keyboard_) keyboard_->OnPad(pad);
                break;
            }
            case ScriptEvent::Pause:
                // Without a runtime the pause is dropped, not kept for later.
                if (Runtime::Exists()) Runtime::Current().SetPaused(e.down);
                break;
            case ScriptEvent::Click:
            // These name scene objects, so they wait for AfterInput, which is given the scene.
            case ScriptEvent::Field: actions_.push_back(e); break;
        }
    }
}

// Runs the clicks and texts collected by BeforeFrame, in script order, so a click can act on what
// an earlier one in the same frame changed.
void ScriptPlayer::AfterInput(Scene& scene) {
    // While paused only the pause panel takes clicks and text, as from the pointer.
    const SceneObject* only = Runtime::Exists() && Runtime::Current().Paused() ? scene.PausePanel() : nullptr;
    for (const ScriptEvent& e : actions_) {
        if (e.kind == ScriptEvent::Click) {
            // A name that matches no usable button is logged and the script goes on.
            if (!ClickButton(scene, e.name.c_str(), only))
                LogLine("Input script: no active button named \"" + e.name + "\"" + (only ? " on the pause panel" : ""));
        } else if (!TypeIntoField(scene, e.name.c_str(), e.text.c_str(), only)) {
            LogLine("Input script: no active text field named \"" + e.name + "\"");
        }
    }
    // Failed actions are dropped too, so a click on a button that appears later is not tried
    // again.
    actions_.clear();
}

}  // namespace tiltyard::app
