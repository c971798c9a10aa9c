/*
 * Turns one frame's pointer and keyboard state into clicks, field text and joystick movement.
 * Widgets join the scene's input list when they go live and leave it when they stop.
 * ProcessOverlayInput walks that list in passes: placements, buttons that claim the pointer,
 * keyboard focus, then the rest. `only` narrows which widgets respond, but placements are applied
 * regardless. Scripted clicks and typing skip the pointer but still need an active widget.
 */
#include "engine/ui/Overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScreenPlacement.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

namespace tiltyard {
namespace {
// Edges count as inside: a button 400 wide centred at x 540 takes 340 to 740. The pointer is
// converted with the widget's own anchor, so the converted point cannot be shared between widgets.
template <class W>
bool Under(const W& widget, float x, float y, int w, int h) {
    const Vec3 p = widget.GetTransform().Position();
    float rx, ry;
    ScreenToReference(x, y, widget.rect, w, h, rx, ry);
    return std::fabs(rx - p.x) <= widget.rect.width * 0.5f && std::fabs(ry - p.y) <= widget.rect.height * 0.5f;
}
bool Inside(const SceneObject& object, const SceneObject& root) {
    for (const SceneObject* o = &object; o; o = o->transform().Parent())
        if (o == &root) return true;
    return false;
}

// The keyboard's way to the buttons: Tab moves the focus to the next button in reading order
// (top to bottom, then left to right), past the last one to none; Enter clicks the focused one
// (unless a field is being typed into); the pointer puts the focus away.
void StepKeyFocus(Scene& scene, const SceneObject* only) {
    InputState& in = Input();
    std::vector<Button*> buttons;
    Button* focused = nullptr;
    bool typing = false;
    for (Component* c : scene.InputWidgets()) {
        if (auto* f = dynamic_cast<InputField*>(c); f && f->focused && f->IsActiveAndEnabled()) typing = true;
        auto* b = dynamic_cast<Button*>(c);
        if (!b) continue;
        const bool reachable = b->IsActiveAndEnabled() && b->onClick && (!only || Inside(b->Object(), *only));
        // Focus is dropped before `focused` is picked below, so after a pointer press Enter finds
        // nothing to click.
        if (!reachable || !scene.keysReachButtons || in.PointerDown()) b->keyFocused = false;
        if (!reachable) continue;
        buttons.push_back(b);
        if (b->keyFocused) focused = b;
    }
    if (!scene.keysReachButtons) return;
    if (in.KeyPressed(Key::Tab) && !buttons.empty()) {
        std::stable_sort(buttons.begin(), buttons.end(), [](const Button* a, const Button* b) {
            const Vec3 pa = a->GetTransform().Position(), pb = b->GetTransform().Position();
            // y grows upwards, so the larger one comes first; heights within 1 pixel of each other
            // count as one row.
            if (std::fabs(pa.y - pb.y) > 1) return pa.y > pb.y;
            return pa.x < pb.x;
        });
        std::size_t next = 0;
        if (focused) {
            focused->keyFocused = false;
            // With three buttons and the last one focused this gives 3, so none takes the focus
            // and the next Tab starts again at 0.
            next = static_cast<std::size_t>(std::find(buttons.begin(), buttons.end(), focused) - buttons.begin()) + 1;
        }
        if (next < buttons.size()) buttons[next]->keyFocused = true;
        return;
    }
    if (focused && !typing && in.KeyPressed(Key::Enter)) focused->Click();
}
}  // namespace

void ProcessOverlayInput(Scene& scene, int w, int h, const SceneObject* only) {
    InputState& in = Input();
    const float x = in.PointerPosition().x, y = in.PointerPosition().y;
    const auto& widgets = scene.InputWidgets();
    // Placements first, so this frame's presses meet the widgets where they are drawn.
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (auto* placement = dynamic_cast<ScreenPlacement*>(widgets[i])) placement->Apply(w, h);
    // Then the buttons that keep their presses, before anything else can read them.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        auto* b = dynamic_cast<Button*>(widgets[i]);
        if (!b || !b->claimsPointer || !b->IsActiveAndEnabled()) continue;
        if (only && !Inside(b->Object(), *only)) continue;
        // Down and up are separate tests, so a quick tap with both in one frame still clicks.
        if (in.RawPointerDown() && Under(*b, x, y, w, h)) {
            b->pressed = true;
            in.ClaimPointer();
        }
        if (in.RawPointerUp() && b->pressed) {
            b->pressed = false;
            if (Under(*b, x, y, w, h)) b->Click();
        }
    }
    // Has to run before the fields below handle Enter: a field being typed into blocks the click
    // here and then loses its focus to the same Enter. The other way round, one Enter would do
    // both.
    StepKeyFocus(scene, only);
    // Index loop: a click handler may switch widgets on or off.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        Component* c = widgets[i];
        {
            if (!c->IsActiveAndEnabled()) continue;
            if (only && !Inside(c->Object(), *only)) continue;
            if (auto* j = dynamic_cast<Joystick*>(c)) {
                j->Follow(w, h);
            } else if (auto* b = dynamic_cast<Button*>(c)) {
                if (b->claimsPointer) continue;
                if (in.PointerDown()) b->pressed = Under(*b, x, y, w, h);
                if (in.PointerUp()) {
                    // Press and release must both be on the button, so dragging off cancels the
                    // click. `pressed` is cleared before the handler runs, so the handler finds
                    // the button up.
                    const bool click = b->pressed && Under(*b, x, y, w, h);
                    b->pressed = false;
                    if (click) b->Click();
                }
            } else if (auto* f = dynamic_cast<InputField*>(c)) {
                // A press outside the field takes its focus away. Typed text goes in before
                // backspace, so backspace removes the newest character.
                if (in.PointerDown()) f->focused = Under(*f, x, y, w, h);
                if (f->focused) {
                    if (!in.TypedText().empty()) f->Type(std::string_view(in.TypedText().data(), in.TypedText().size()));
                    if (in.KeyPressed(Key::Backspace)) f->Backspace();
                    if (in.KeyPressed(Key::Enter)) f->focused = false;
                }
            }
        }
    }
}

bool ClickButton(Scene& scene, const char* name, const SceneObject* only) {
    SceneObject* o = scene.Find(name);
    if (o && only && !Inside(*o, *only)) return false;
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b || !b->IsActiveAndEnabled()) return false;
    // The result is true even when no handler is bound: Click then does nothing and does not
    // report it.
    b->Click();
    return true;
}

bool TypeIntoField(Scene& scene, const char* name, const char* text, const SceneObject* only) {
    SceneObject* o = scene.Find(name);
    if (o && only && !Inside(*o, *only)) return false;
    InputField* f = o ? o->GetComponent<InputField>() : nullptr;
    if (!f || !f->IsActiveAndEnabled()) return false;
    // Replaces the whole text instead of adding to it, with the same cleaning and limit as typing.
    f->SetText(text);
    return true;
}

}  // namespace tiltyard

namespace tiltyard {
namespace {
void Track(Component& c, bool live) {
    if (live)
        c.GetScene().AddInputWidget(&c);
    else
        c.GetScene().RemoveInputWidget(&c);
}
}  // namespace
void Button::OnLiveChanged(bool live) {
    Track(*this, live);
    if (!live) keyFocused = false;  // a hidden button holds no focus to come back with
}
void InputField::OnLiveChanged(bool live) { Track(*this, live); }
void Joystick::OnLiveChanged(bool live) { Track(*this, live); }
void ScreenPlacement::OnLiveChanged(bool live) {
    Track(*this, live);
    // A pop-up shown during the frame is drawn in its right place at once.
    if (live && Runtime::Exists()) Apply(Runtime::Current().screen.width, Runtime::Current().screen.height);
}
void ScreenPlacement::Apply(int w, int h) {
    const bool isWide = IsWideScreen(w, h);
    // A wide screen must also reach the ratio: at 1.7, 1920 x 1080 gets wideWiden (1920 >= 1836)
    // and 1600 x 1080 gets 0.
    const float widen = !isWide ? tallWiden : h > 0 && static_cast<float>(w) >= wideWidenAspect * static_cast<float>(h) ? wideWiden : 0.0f;
    Vec3 at = isWide ? wide : tall;
    if (isWide && wideSide != Side::None) {
        // The screen's half width in reference pixels, measured from the reference centre.
        const float halfWidth = static_cast<float>(w) / OverlayScale(w, h) / 2;
        const float fromEdge = wide.x + widen / 2;
        // At 1920 x 1080 the half width is 960, so wide.x 200 without widening gives 540 + 200 -
        // 960 = -220 on the left and 540 + 960 - 200 = 1300 on the right. Adding half the widening
        // keeps the widget's outer edge where it was.
        at.x = kReferenceWidth / 2 + (wideSide == Side::Left ? fromEdge - halfWidth : halfWidth - fromEdge);
    }
    GetTransform().SetLocalPosition(at);
    if (widen != widened_) {
        // Only the difference is applied, so repeated calls do not add up: going from 60 to 0
        // takes 60 off. Width changes made by other code in between survive.
        const float by = widen - widened_;
        std::vector<Image*> images;
        Object().GetComponentsInChildren(images, true);
        for (Image* image : images) image->rect.width += by;
        std::vector<TextLabel*> texts;
        Object().GetComponentsInChildren(texts, true);
        for (TextLabel* text : texts) text->rect.width += by;
        widened_ = widen;
    }
}
}  // namespace tiltyard
