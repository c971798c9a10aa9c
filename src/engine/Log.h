#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tiltyard {

// The debug log: every line goes to stderr (unless quiet) and into a capture that tests and the
// run report read.
class DebugLog {
public:
    void Write(std::string_view line);
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    bool quiet = false;
    std::size_t capacity = 10000;  // oldest lines are dropped beyond this

private:
    std::vector<std::string> lines_;
};

DebugLog& Log();
inline void LogLine(std::string_view line) { Log().Write(line); }

}  // namespace tiltyard
