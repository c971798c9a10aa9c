#pragma once
// The page's text input laid over the game's text field, so a phone opens its keyboard for it
// (a canvas cannot). It sits exactly where the field takes touches, shows only while typed
// into, and hands every change to the field; the field's own rules (character limit, the
// value-changed event that stores the name) decide what is kept.
#include <functional>
#include <string>

#include "engine/Ref.h"
#include "engine/ui/InputField.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::web {

class NameField {
public:
    // `selector` names the page's <input>; false when the page has none (the field then
    // keeps the keyboard of a desktop only).
    bool Install(const std::string& selector = "#name-field");
    // After each frame: follows the active field of the scene (or hides when there is none).
    void Sync(Scene& scene, int screenWidth, int screenHeight);

    // From the page's input events.
    void Typed(const char* utf8);
    void Focused(bool focused);
    // Told of every edit with the field's object name and its new text (a recording).
    std::function<void(const std::string& field, const std::string& text)> edited;

private:
    bool installed_ = false;
    Ref<InputField> field_;
    std::string shownText_;  // what the page's input was last given
    bool copied_ = false;
    float placed_[5] = {-1, -1, -1, -1, -1};
    bool visible_ = false;
};

}  // namespace tiltyard::web
