#include "effects/PlayerName.h"

#include "engine/ui/InputField.h"

namespace tiltyard {

std::string ShownName(std::string_view stored) {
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
