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
    std::string text(name);
    // Dropping a control between broken bytes can join them into a new sequence, so the
    // text is combed again until nothing more goes.
    for (bool dropped = true; dropped;) {
        dropped = false;
        std::string kept;
        kept.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            const std::string one = Utf8Prefix(std::string_view(text).substr(i), 1);
            i += one.size();
            if (IsValidUtf8(one) && IsControl(CodePoint(one))) {
                dropped = true;
                continue;
            }
            kept += one;
        }
        text = std::move(kept);
    }
    return text;
}

std::string ShownName(std::string_view stored) {
    // Mended first (each broken byte a '?'), so the text is whole characters from here on.
    std::string mended;
    mended.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size();) {
        const std::string one = Utf8Prefix(stored.substr(i), 1);
        i += one.size();
        mended += IsValidUtf8(one) ? one : std::string("?");
    }
    const std::string clean = WithoutControls(mended);
    const std::size_t characters = Utf8Length(clean);
    const bool cut = characters > kPlayerNameCharacters;
    std::string shown = cut ? Utf8Prefix(clean, kPlayerNameCharacters - 1) : clean;
    if (cut) shown += "\xE2\x80\xA6";
    return shown;
}

}  // namespace tiltyard
