#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

// A one-line text field. Every change of its text, also one made by code, raises the
// value-changed event. The character limit counts UTF-8 characters; 0 means none. A cleaner,
// when set, runs before the limit, so dropped characters never take up room.
class InputField : public Cloneable<InputField> {
protected:
    void OnLiveChanged(bool live) override;

public:
    Ref<TextLabel> textComponent;
    std::function<void(const std::string&)> onValueChanged;
    int characterLimit = 0;
    std::function<std::string(std::string_view)> clean;
    WidgetRect rect{700, 120};
    bool focused = false;
    // A faint hint drawn while the field is empty; it is never the field's text.
    std::string placeholder;

    const std::string& Text() const { return text_; }
    void SetText(std::string value);
    // Typed characters and backspace from the keyboard while focused.
    void Type(std::string_view utf8);
    void Backspace();

    void Refs(RefVisitor& v) override { VisitRefs(v, textComponent); }

private:
    std::string text_;
};

// Number of UTF-8 characters; broken sequences count one per byte.
std::size_t Utf8Length(std::string_view s);
// The longest prefix of at most `characters` characters.
std::string Utf8Prefix(std::string_view s, std::size_t characters);
bool IsValidUtf8(std::string_view s);

}  // namespace tiltyard
