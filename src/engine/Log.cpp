#include "engine/Log.h"

#include "engine/RunContext.h"

#include <cstdio>

#include "engine/CleanText.h"

namespace tiltyard {

DebugLog& Log() {
    static DebugLog log;
    static const bool kept = (RunState::Keep(log), true);
    (void)kept;
    return log;
}

// A line names what files and options hold (a tuning key, a button's name): one line with no
// control characters, whatever they hold.
void DebugLog::Write(std::string_view raw) {
    const std::string line = CleanForDisplay(raw, kMaxLineLength);
    if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
    Keep(line);
}

void DebugLog::WriteDebug(std::string_view raw) {
    const std::string line = CleanForDisplay(raw, kMaxLineLength);
    if (verbose && !quiet) std::fprintf(stderr, "%s\n", line.c_str());
    Keep(line);
}

void DebugLog::Keep(std::string_view line) {
    // One line goes for each one added, so lowering `capacity` later does not shrink the capture.
    if (lines_.size() >= capacity && !lines_.empty()) lines_.erase(lines_.begin());
    lines_.emplace_back(line);
}

}  // namespace tiltyard
