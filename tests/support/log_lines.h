#pragma once
// What a test reads back from the debug log.
#include <algorithm>
#include <string_view>

#include "engine/Log.h"

namespace tiltyard::test {

// True when some logged line contains `part`.
inline bool Logged(std::string_view part) {
    const auto& lines = Log().Lines();
    return std::any_of(lines.begin(), lines.end(), [part](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace tiltyard::test
