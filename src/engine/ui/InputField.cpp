/*
 * Holds a text field's contents and the UTF-8 counting and cutting it relies on. Typing and
 * backspace both build a whole new string and hand it to SetText, which cleans, limits and stores
 * it, updates the label and raises the event. Counting and cutting share one stepping helper, so
 * the limit never splits a valid character.
 */
#include "engine/ui/InputField.h"

namespace tiltyard {
namespace {
// Length of the valid sequence starting at s[i], or 0 when broken.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return 0;
    if (n == 2 && c < 0xC2) return 0;  // overlong
    return n;
}
}  // namespace

std::size_t Utf8Length(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const std::size_t n = SequenceLength(s, i);
        // A broken byte steps by one, so the loop keeps moving: bytes 61 FF 62 count as three.
        i += n ? n : 1;
    }
    return count;
}

std::string Utf8Prefix(std::string_view s, std::size_t characters) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < s.size() && count < characters; ++count) {
        const std::size_t n = SequenceLength(s, i);
        i += n ? n : 1;
    }
    return std::string(s.substr(0, i));
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = SequenceLength(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

void InputField::SetText(std::string value) {
    if (clean) value = clean(value);
    if (characterLimit > 0 && Utf8Length(value) > static_cast<std::size_t>(characterLimit))
        value = Utf8Prefix(value, static_cast<std::size_t>(characterLimit));
    // Text that ends up unchanged, such as typing the limit cuts off whole, raises no event.
    if (value == text_) return;
    text_ = std::move(value);
    if (auto* label = textComponent.Get()) label->text = text_;
    if (onValueChanged) onValueChanged(text_);
}

void InputField::Type(std::string_view utf8) { SetText(text_ + std::string(utf8)); }

void InputField::Backspace() {
    if (text_.empty()) return;
    // Step back to the lead byte: for 61 C3 A9 the cut moves from 2 to 1, leaving 61.
    std::size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) >> 6) == 0x2) --cut;
    SetText(text_.substr(0, cut));
}

}  // namespace tiltyard
