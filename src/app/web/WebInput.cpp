#include "app/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "app/web/WebCanvas.h"
#include "engine/Input.h"

namespace tiltyard::web {
namespace {

// True while a field of the page (the name field) is being typed into.
EM_JS(int, PageFieldFocused, (), {
    var a = document.activeElement;
    return a && (a.tagName === "INPUT" || a.tagName === "TEXTAREA") ? 1 : 0;
});

WebInput& From(void* user) { return *static_cast<WebInput*>(user); }

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebInput& input = From(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (input.TouchActive() || input.mouseDown) continue;
            input.touchId = t.identifier;
            input.Pointer(0, t.targetX, t.targetY);
        } else if (t.identifier == input.touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                input.Pointer(1, t.targetX, t.targetY);
            } else {
                input.Pointer(2, t.targetX, t.targetY);
                input.touchId = -1;
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebInput& input = From(user);
    if (input.TouchActive()) return EM_TRUE;
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            input.mouseDown = true;
            input.Pointer(0, e->targetX, e->targetY);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !input.mouseDown) return EM_FALSE;
            input.mouseDown = false;
            input.Pointer(2, e->targetX, e->targetY);
            return EM_TRUE;
        default:
            input.Pointer(1, e->targetX, e->targetY);
            return EM_FALSE;
    }
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    if (PageFieldFocused()) return EM_FALSE;
    const std::string name = KeyNameFromCode(e->code);
    const Key key = KeyFromName(name);
    if (key == Key::None) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat) return EM_TRUE;
    Input().QueueKey(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

}  // namespace

std::string KeyNameFromCode(std::string_view code) {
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
    const char* canvas = canvas_.Selector().c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, OnMouse);
    // Moves and the release outside the canvas still belong to a press that began on it.
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
}

void WebInput::Pointer(int action, long cssX, long cssY) {
    // DOM y grows downwards; the engine's screen has its origin at the bottom left.
    lastX_ = static_cast<float>(cssX);
    lastY_ = static_cast<float>(canvas_.Size().cssHeight - cssY);
    Input().QueuePointer(action, lastX_, lastY_);
}

void WebInput::ReleaseAll() {
    if (touchId < 0 && !mouseDown) return;
    touchId = -1;
    mouseDown = false;
    Input().QueuePointer(2, lastX_, lastY_);
}

}  // namespace tiltyard::web
