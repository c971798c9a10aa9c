/*
 * Keeps an HTML input and the scene's active InputField in step, in both directions. Sync, run
 * after a frame, picks the field, copies its text to the page when nobody is typing, and moves or
 * hides the input. The other way, the listeners set by NameInputInstall call the exported C
 * functions at the end, which reach the installed NameField through `active` and change the field
 * at once. shownText_ holds the text both sides last agreed on, so neither mistakes the other's
 * change for a new one.
 */
#include "app/web/NameField.h"

#include <emscripten.h>

#include <cmath>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard::web {
namespace {
// Stays null until an Install succeeds. The page's listeners are not removed, so the NameField it
// points to must outlive them.
NameField* active = nullptr;

EM_JS(int, NameInputInstall, (const char* selector), {
    var el = document.querySelector(UTF8ToString(selector));
    if (!el) return 0;
    function send(fn, text) {
        // The text is copied to the C++ heap for the length of the call and freed right after, so
        // the receiver must take its own copy.
        var size = lengthBytesUTF8(text) + 1;
        var p = _malloc(size);
        stringToUTF8(text, p, size);
        fn(p);
        _free(p);
    }
    el.addEventListener("input", function() { send(_tiltyard_name_typed, el.value); });
    el.addEventListener("focus", function() { _tiltyard_name_focus(1); el.select(); });
    el.addEventListener("blur", function() { _tiltyard_name_focus(0); });
    el.addEventListener("keydown", function(e) {
        if (e.key === "Enter") { e.preventDefault(); el.blur(); }
    });
    Module.nameInput = el;
    return 1;
});

EM_JS(void, NameInputPlace, (int visible, float left, float top, float width, float height, float fontPx), {
    var el = Module.nameInput;
    if (!visible) {
        // Blurs while the input is still shown, so the blur listener reports the end of typing
        // before the element disappears.
        if (document.activeElement === el) el.blur();
        el.style.display = "none";
        return;
    }
    el.style.display = "block";
    el.style.left = left + "px";
    el.style.top = top + "px";
    el.style.width = width + "px";
    el.style.height = height + "px";
    el.style.fontSize = fontPx + "px";
});

// Setting value from script raises no input event, so this does not come back through Typed. A
// limit of 0 or less removes maxlength, which leaves the length open.
EM_JS(void, NameInputShow, (const char* text, int limit, const char* hint), {
    var el = Module.nameInput;
    el.value = UTF8ToString(text);
    el.placeholder = UTF8ToString(hint);
    if (limit > 0) el.maxLength = limit; else el.removeAttribute("maxlength");
});

EM_JS(int, NameInputFocused, (), { return document.activeElement === Module.nameInput ? 1 : 0; });
EM_JS(void, NameInputBlur, (), { Module.nameInput.blur(); });

// Takes the first enabled InputField in the scene's widget order; further ones are left without a
// page input.
InputField* ActiveField(Scene& scene) {
    for (Component* c : scene.InputWidgets())
        if (auto* f = dynamic_cast<InputField*>(c); f && f->IsActiveAndEnabled()) return f;
    return nullptr;
}
}  // namespace

bool NameField::Install(const std::string& selector) {
    installed_ = NameInputInstall(selector.c_str()) == 1;
    if (installed_) active = this;
    return installed_;
}

void NameField::Sync(Scene& scene, int w, int h) {
    if (!installed_) return;
    InputField* field = ActiveField(scene);
    // A different field clears copied_, so its text, limit and hint are sent even if its text
    // happens to equal shownText_.
    if (field != field_.Get()) {
        field_ = field;
        copied_ = false;
    }
    if (!field) {
        if (visible_) NameInputPlace(0, 0, 0, 0, 0, 0);
        visible_ = false;
        return;
    }
    const bool typing = NameInputFocused() == 1;
    // A press on the canvas elsewhere ends the typing, as it does for the game's own field.
    if (typing && Input().PointerDown()) NameInputBlur();
    // Text is not pushed while the player types, since rewriting the value could move the caret.
    // Otherwise it goes out once for a new field and again whenever the game changes it.
    if (!typing && (!copied_ || field->Text() != shownText_)) {
        copied_ = true;
        shownText_ = field->Text();
        NameInputShow(shownText_.c_str(), field->characterLimit, field->placeholder.c_str());
    }
    const Vec3 centre = field->GetTransform().Position();
    float x = 0, y = 0;
    ReferenceToScreen(centre.x, centre.y, field->rect, w, h, x, y);
    const float scale = OverlayScale(w, h);
    const float width = field->rect.width * scale, height = field->rect.height * scale;
    const TextLabel* label = field->textComponent.Get();
    // CSS measures from the top and the engine from the bottom: with h 800, a centre at y 300 and
    // a height of 60, the field's upper edge is at 330, so top is 800 - 330 = 470.
    const float place[5] = {x - width * 0.5f, static_cast<float>(h) - (y + height * 0.5f), width, height,
                            std::round((label ? label->fontSize : 48.0f) * scale)};
    bool moved = !visible_;
    // Skips the style writes while nothing moves by more than a quarter pixel. placed_ changes
    // only on a real placement, so small drifts add up: two steps of 0.2 make 0.4 and move the
    // input.
    for (int i = 0; i < 5; ++i) moved = moved || std::fabs(place[i] - placed_[i]) > 0.25f;
    if (moved) {
        NameInputPlace(1, place[0], place[1], place[2], place[3], place[4]);
        for (int i = 0; i < 5; ++i) placed_[i] = place[i];
    }
    visible_ = true;
}

void NameField::Typed(const char* utf8) {
    InputField* field = field_.Get();
    if (!field) return;
    field->focused = true;
    field->SetText(utf8 ? utf8 : "");
    // Read back rather than taken from utf8, because the field may keep something else. Recording
    // it also stops the next Sync from seeing the edit as a change made by the game.
    shownText_ = field->Text();
    if (edited) edited(field->Object().name, shownText_);
    // The field may have cut the text (its limit counts characters, the page's counts UTF-16 units).
    if (shownText_ != (utf8 ? utf8 : "")) NameInputShow(shownText_.c_str(), field->characterLimit, field->placeholder.c_str());
}

void NameField::Focused(bool focused) {
    if (InputField* field = field_.Get()) field->focused = focused;
}

}  // namespace tiltyard::web

extern "C" {
// Called only from the page's script, where the name gains a leading underscore;
// EMSCRIPTEN_KEEPALIVE keeps the linker from dropping it.
EMSCRIPTEN_KEEPALIVE void tiltyard_name_typed(const char* utf8) {
    if (tiltyard::web::active) tiltyard::web::active->Typed(utf8);
}
EMSCRIPTEN_KEEPALIVE void tiltyard_name_focus(int focused) {
    if (tiltyard::web::active) tiltyard::web::active->Focused(focused != 0);
}
}
