/*
 * Picks, names and lists looks from tables in which each look carries the level that unlocks it. A
 * look is identified by its index, and index 0 is the fallback wherever an index cannot be used.
 */
#include "hud/PlayerLooks.h"

#include <cctype>

#include "engine/Texts.h"

namespace tiltyard {

int UsableLook(std::span<const LookChoice> looks, int index, int level) {
    if (index < 0 || index >= static_cast<int>(looks.size())) return 0;
    return looks[static_cast<std::size_t>(index)].level <= level ? index : 0;
}

int NextUnlocked(std::span<const LookChoice> looks, int current, int level) {
    const int n = static_cast<int>(looks.size());
    current = UsableLook(looks, current, level);
    // Running up to step n brings the search back to the current look last, so a sole unlocked
    // look returns itself. An empty list skips the loop, and with it the modulo by zero.
    for (int step = 1; step <= n; ++step) {
        const int i = (current + step) % n;
        if (looks[static_cast<std::size_t>(i)].level <= level) return i;
    }
    return current;
}

std::string LookName(const LookChoice& look) {
    std::string id = "look.";
    bool upper = false;
    for (const char* c = look.name; *c; ++c) {
        if (*c == ' ') {
            upper = true;
            continue;
        }
        // Five is the length of "look.", so this holds only until the first letter is added.
        const bool first = id.size() == 5;
        id += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c)))
                    : first ? static_cast<char>(std::tolower(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    // A look without a text in the tables shows its built-in name.
    return HasText(id) ? Tr(id) : std::string(look.name);
}

std::string NextToUnlock(std::span<const LookChoice> looks, int level) {
    // The tables are in rising level order, so the first locked look is also the nearest.
    for (const LookChoice& look : looks)
        if (look.level > level) return Tr("look.atLevel", {{"look", LookName(look)}, {"level", FormatInteger(look.level)}});
    return {};
}

std::vector<std::string> UnlockedBetween(int from, int to) {
    std::vector<std::string> names;
    const auto add = [&](std::span<const LookChoice> looks, const char* kind) {
        for (const LookChoice& look : looks)
            if (look.level > from && look.level <= to) names.push_back(Tr(std::string("unlock.") + kind, {{"look", LookName(look)}}));
    };
    add(kCoats, "coat");
    add(kLanceColours, "lance");
    add(kPennants, "pennant");
    return names;
}

}  // namespace tiltyard
