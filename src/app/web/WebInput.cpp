/*
 * Turns the browser's touch, mouse, key and gamepad input into the engine's. The handlers
 * registered by Install pick out the one finger or mouse button that counts as the pointer, using
 * touchId and mouseDown, and pass it to Press, Move and Release. These convert the position and
 * hand it to the keyboard's finger or the input queue, so both sources share one pointer. The
 * handlers hold a plain pointer to the WebInput, which must therefore stay where it is for as long
 * as events can arrive.
 */
#include "app/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "app/web/WebCanvas.h"
#include "engine/Input.h"
#include "engine/ui/Widget.h"

namespace tiltyard::web {
namespace {
// True while a control of the page holds the focus: the name field being typed into, or a
// button or link of the page reached with the keyboard, whose Tab and Enter are the browser's.
EM_JS(int, PageFieldFocused, (), {
    var a = document.activeElement;
    return a && (a.tagName === "INPUT" || a.tagName === "TEXTAREA" || a.tagName === "BUTTON" || a.tagName === "A") ? 1 : 0;
});

// A page that reports touch points is played with fingers.
EM_JS(int, PageHasTouch, (), { return (navigator.maxTouchPoints || 0) > 0 || ("ontouchstart" in window) ? 1 : 0; });

WebInput& From(void* user) { return *static_cast<WebInput*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebInput& input = From(user);
    Input().touchScreen = true;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that are merely resting on the screen; those that did not
        // change are passed over.
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            // A second finger, or a finger put down while the mouse button is held, does not take
            // the pointer over.
            if (input.touchId >= 0 || input.mouseDown) continue;
            input.touchId = t.identifier;
            input.Press(t.targetX, t.targetY);
        } else if (t.identifier == input.touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                input.Move(t.targetX, t.targetY);
            } else {
                // A lifted and a cancelled touch both end here, so a touch the browser takes away
                // does not leave the pointer held.
                input.touchId = -1;
                input.Release(t.targetX, t.targetY);
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebInput& input = From(user);
    // While a finger is the pointer, mouse events are consumed without effect.
    if (input.touchId >= 0) return EM_TRUE;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            input.mouseDown = true;
            input.Press(e->targetX, e->targetY);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            // The release is heard on the whole document, so mouseDown tells the end of a press on
            // the canvas from a click elsewhere on the page.
            if (e->button != 0 || !input.mouseDown) return EM_FALSE;
            input.mouseDown = false;
            input.Release(e->targetX, e->targetY);
            return EM_TRUE;
        default:
            input.Move(e->targetX, e->targetY);
            return EM_FALSE;
    }
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    // Keys typed into the page's field are the field's alone.
    if (PageFieldFocused()) return EM_FALSE;
    const Key key = KeyFromName(KeyNameFromCode(e->code));
    // Keys without a name in the game stay with the browser, so its own shortcuts keep working.
    if (key == Key::None) return EM_FALSE;
    // Shift+Tab leaves the game for the page's own controls, placed before it.
    if (key == Key::Tab && e->shiftKey) return EM_FALSE;
    // A held key's repeats are consumed, so the page does not act on them, but the game sees one
    // press.
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat) return EM_TRUE;
    From(user).Key(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

}  // namespace

std::string KeyNameFromCode(std::string_view code) {
    // Exactly one capital letter may follow "Key": "KeyA" gives "a", while "Digit1" falls through
    // to the table and ends as an empty name.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
    struct Named {
        std::string_view code, name;
    };
    static constexpr Named names[] = {
        {"ArrowLeft", "left"}, {"ArrowRight", "right"}, {"ArrowUp", "up"},       {"ArrowDown", "down"},
        {"Space", "space"},    {"Escape", "escape"},    {"Enter", "enter"},      {"NumpadEnter", "enter"},
        {"Backspace", "backspace"}, {"Tab", "tab"},
    };
    for (const Named& n : names)
        if (n.code == code) return std::string(n.name);
    return {};
}

void WebInput::Install() {
    Input().touchScreen = PageHasTouch() != 0;
    const char* canvas = canvas_.Selector().c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
    // The release outside the canvas still ends a press that began on it.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    // Places the keyboard's finger for the canvas's present size, so that it is ready before the
    // first frame ends.
    AfterFrame();
}

void WebInput::ToScreen(long cssX, long cssY) {
    // DOM y grows downwards; the engine's screen has its origin at the bottom left.
    x_ = static_cast<float>(cssX);
    // On a canvas 800 high, a touch 100 below the top edge becomes y = 700.
    y_ = static_cast<float>(canvas_.Size().cssHeight - cssY);
}

void WebInput::Press(long cssX, long cssY) {
    ToScreen(cssX, cssY);
    keyboard_.OnMouseButton(true, x_, y_);
}

void WebInput::Move(long cssX, long cssY) {
    ToScreen(cssX, cssY);
    // While the keyboard's finger is down, a move updates the stored position but queues nothing,
    // or the two would pull the pointer to different places.
    if (!keyboard_.FingerDown()) Input().QueuePointer(1, x_, y_);
}

void WebInput::Release(long cssX, long cssY) {
    ToScreen(cssX, cssY);
    keyboard_.OnMouseButton(false, x_, y_);
}

void WebInput::Key(tiltyard::Key key, bool down) {
    Input().QueueKey(key, down);
    keyboard_.OnKey(key, down, false);
}

void WebInput::AfterFrame() {
    keyboard_.AfterFrame();
    const CanvasSize& size = canvas_.Size();
    // The finger is placed again only when the layout size changes; a change of pixel ratio alone
    // does not matter here.
    if (size.cssWidth == placedFor_[0] && size.cssHeight == placedFor_[1]) return;
    placedFor_[0] = size.cssWidth;
    placedFor_[1] = size.cssHeight;
    keyboard_.PlaceForScreen(size.cssWidth, size.cssHeight);
}

void WebInput::ReadGamepad() {
    // Begins blank on each call and is passed on even when no pad qualifies, so an unplugged pad
    // leaves no button or stick held.
    GamepadState pad;
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        const int count = emscripten_get_num_gamepads();
        for (int i = 0; i < count && !pad.connected; ++i) {
            EmscriptenGamepadEvent state;
            if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected) continue;
            // Only the standard layout says which button is where.
            if (std::string_view(state.mapping) != "standard" || state.numAxes < 2 || state.numButtons < 10) continue;
            pad.connected = true;
            pad.stickX = static_cast<float>(state.axis[0]);
            pad.stickY = static_cast<float>(-state.axis[1]);  // the page's y grows downwards
            auto set = [&](PadButton b, int index) { pad.buttons[static_cast<int>(b)] = state.digitalButton[index]; };
            set(PadButton::South, 0);
            set(PadButton::East, 1);
            set(PadButton::West, 2);
            set(PadButton::North, 3);
            set(PadButton::Back, 8);
            set(PadButton::Start, 9);
        }
    }
    keyboard_.OnPad(pad);
    Input().SetGamepad(pad);
}

void WebInput::ReleaseAll() {
    // With nothing held there is nothing to let go, and no stray release is sent.
    if (touchId < 0 && !mouseDown) return;
    touchId = -1;
    mouseDown = false;
    // No event brings a position here, so the pointer is released where it was last seen.
    keyboard_.OnMouseButton(false, x_, y_);
}

}  // namespace tiltyard::web
