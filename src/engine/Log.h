#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tiltyard {

// The debug log: every line goes to stderr (unless quiet) and into a capture that tests and the
// run report read. Debug-level lines (start-up chatter) are captured too but reach stderr only
// when verbose.
class DebugLog {
public:
    void Write(std::string_view line);
    void WriteDebug(std::string_view line);
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    bool quiet = false;
    bool verbose = false;
    std::size_t capacity = 10000;  // oldest lines are dropped beyond this
    static constexpr std::size_t kMaxLineLength = 2000;

private:
    void Keep(std::string_view line);
    std::vector<std::string> lines_;
};

DebugLog& Log();
inline void LogLine(std::string_view line) { Log().Write(line); }
inline void LogDebug(std::string_view line) { Log().WriteDebug(line); }

}  // namespace tiltyard
