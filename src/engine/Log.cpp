/*
 * Sends lines to stderr as the flags allow and captures each one regardless.
 */
#include "engine/Log.h"

#include <cstdio>

namespace tiltyard {

DebugLog& Log() {
    static DebugLog log;
    return log;
}

void DebugLog::Write(std::string_view line) {
    if (!quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    Keep(line);
}

void DebugLog::WriteDebug(std::string_view line) {
    if (verbose && !quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    Keep(line);
}

void DebugLog::Keep(std::string_view line) {
    // One line goes for each one added, so lowering `capacity` later does not shrink the capture.
    if (lines_.size() >= capacity && !lines_.empty()) lines_.erase(lines_.begin());
    lines_.emplace_back(line);
}

}  // namespace tiltyard
