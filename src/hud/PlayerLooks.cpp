#include "hud/PlayerLooks.h"

namespace tiltyard {

int UsableLook(std::span<const LookChoice> looks, int index, int level) {
    if (index < 0 || index >= static_cast<int>(looks.size())) return 0;
    return looks[static_cast<std::size_t>(index)].level <= level ? index : 0;
}

int NextUnlocked(std::span<const LookChoice> looks, int current, int level) {
    const int n = static_cast<int>(looks.size());
    current = UsableLook(looks, current, level);
    for (int step = 1; step <= n; ++step) {
        const int i = (current + step) % n;
        if (looks[static_cast<std::size_t>(i)].level <= level) return i;
    }
    return current;
}

std::string NextToUnlock(std::span<const LookChoice> looks, int level) {
    for (const LookChoice& look : looks)
        if (look.level > level) return std::string(look.name) + " at level " + std::to_string(look.level);
    return {};
}

std::vector<std::string> UnlockedBetween(int from, int to) {
    std::vector<std::string> names;
    const auto add = [&](std::span<const LookChoice> looks, const char* kind) {
        for (const LookChoice& look : looks)
            if (look.level > from && look.level <= to) names.push_back(std::string(look.name) + " " + kind);
    };
    add(kCoats, "coat");
    add(kLanceColours, "lance");
    add(kPennants, "pennant");
    return names;
}

}  // namespace tiltyard
