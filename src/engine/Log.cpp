#include "engine/Log.h"

#include <cstdio>

namespace tiltyard {

DebugLog& Log() {
    static DebugLog log;
    return log;
}

void DebugLog::Write(std::string_view line) {
    if (!quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (lines_.size() >= capacity && !lines_.empty()) lines_.erase(lines_.begin());
    lines_.emplace_back(line);
}

}  // namespace tiltyard
