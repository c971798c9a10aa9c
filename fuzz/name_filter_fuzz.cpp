// The name filter of --clean-names and the name shown for a stored name: lines keep their
// order and lose only those with Cyrillic letters; a shown name is valid, short and has no
// control character.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/PlayerName.h"
#include "engine/ui/InputField.h"
#include "fuzz_check.h"
#include "hud/CleanList.h"

using namespace tiltyard;

namespace {
bool HasCyrillic(const std::string& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
        if ((a == 0xD0 && b >= 0x90 && b <= 0xBF) || (a == 0xD1 && b >= 0x80 && b <= 0x8F)) return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> kept = CleanList::KeptLines(text);
    std::size_t lines = 0, from = 0;
    for (const std::string& line : kept) {
        FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
        FUZZ_CHECK(!HasCyrillic(line));
        // In order: each kept line stands in the text after the one before it.
        const std::size_t at = text.find(line, from);
        FUZZ_CHECK(at != std::string::npos);
        from = at + line.size();
        ++lines;
    }
    FUZZ_CHECK(lines <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r') + 1));

    const std::string shown = ShownName(text);
    FUZZ_CHECK(IsValidUtf8(shown));
    FUZZ_CHECK(Utf8Length(shown) <= kPlayerNameCharacters);
    FUZZ_CHECK(WithoutControls(shown) == shown);
    for (unsigned char c : shown) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    FUZZ_CHECK(WithoutControls(WithoutControls(text)) == WithoutControls(text));
    return 0;
}
