#include "effects/PlayerName.h"

#include "engine/ui/InputField.h"

namespace tiltyard {

namespace {
// The code point of a whole valid sequence.
char32_t CodePoint(std::string_view one) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(one[i])); };
    switch (one.size()) {
        case 1: return b(0);
        case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)         // C0, DEL, C1
           || c == 0x061C || c == 0x200E || c == 0x200F  // direction marks
           || (c >= 0x202A && c <= 0x202E)               // embeddings and overrides
           || (c >= 0x2066 && c <= 0x2069);              // isolates
}
}  // namespace

std::string WithoutControls(std::string_view name) {
    std::string kept;
    kept.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const std::string one = Utf8Prefix(name.substr(i), 1);
        i += one.size();
        if (IsValidUtf8(one) && IsControl(CodePoint(one))) continue;
        kept += one;
    }
    return kept;
}

std::string ShownName(std::string_view storedText) {
    const std::string clean = WithoutControls(storedText);
    const std::string_view stored = clean;
    const std::size_t characters = Utf8Length(stored);
    const bool cut = characters > kPlayerNameCharacters;
    const std::size_t kept = cut ? kPlayerNameCharacters - 1 : characters;
    std::string shown;
    shown.reserve(stored.size());
    for (std::size_t i = 0, n = 0; n < kept; ++n) {
        // One character: a whole valid sequence, or a single broken byte.
        const std::string one = Utf8Prefix(stored.substr(i), 1);
        i += one.size();
        shown += IsValidUtf8(one) ? one : std::string("?");
    }
    if (cut) shown += "\xE2\x80\xA6";
    return shown;
}

}  // namespace tiltyard
