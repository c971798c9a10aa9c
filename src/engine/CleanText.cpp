#include "engine/CleanText.h"

namespace tiltyard {

namespace {

// Length of the well-formed UTF-8 sequence at `s[i]`, or 0 when it is broken; `control` says
// whether the character it encodes steers a terminal or breaks the line.
std::size_t Utf8Length(std::string_view s, std::size_t i, bool& control) {
    control = false;
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned cp = 0;
    if (b < 0x80) {
        control = b < 0x20 || b == 0x7F;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1Fu; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0Fu; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07u; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // C1 controls (U+0080..U+009F) steer terminals like ESC does; the line and paragraph
    // separators break a line as a newline would.
    control = (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
    return n;
}

}  // namespace

std::string CleanForDisplay(std::string_view text, std::size_t maxLength) {
    static constexpr std::string_view kCut = "...";
    const std::size_t room = maxLength > kCut.size() ? maxLength - kCut.size() : 0;
    std::string out;
    std::size_t fitsWithMark = 0;  // length of the whole characters that leave room for "..."
    for (std::size_t i = 0; i < text.size();) {
        bool control = false;
        std::size_t n = Utf8Length(text, i, control);
        std::string_view piece;
        if (n == 0 || control) {
            piece = "?";
            n = n == 0 ? 1 : n;
        } else {
            piece = text.substr(i, n);
        }
        if (out.size() + piece.size() > maxLength) {
            out.resize(fitsWithMark);
            out += kCut.substr(0, maxLength - out.size() < kCut.size() ? maxLength - out.size() : kCut.size());
            return out;
        }
        out += piece;
        if (out.size() <= room) fitsWithMark = out.size();
        i += n;
    }
    return out;
}

}  // namespace tiltyard
