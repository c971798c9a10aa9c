#pragma once
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "board/BoardStore.h"
#include "hud/DailyChallenge.h"

namespace tiltyard::board {

// What a daily entry must be to be played at all.
struct DailyRules {
    std::set<std::string> builds;           // the `gameVersion`s the server accepts
    std::set<std::string> buildCommits;     // and every build of these source commits
    std::optional<CalendarDate> today;      // the clock's day (UTC) unless set (tests)
    long long maxFrames = 72000;            // the whole recording: a visit of 20 minutes at 60 frames a second
    long long maxMatchFrames = 36000;       // from the frame that loaded the arena: 10 minutes at 60
    std::optional<nlohmann::json> acceptedTuning;  // a tuning a test day's board accepts; none otherwise
};

struct VerifierLimits {
    std::string program;      // the game's own `tiltyard`, whose --replay plays it
    int cpuSeconds = 20;      // RLIMIT_CPU of the replaying process
    long long memoryMb = 1024;  // RLIMIT_AS; 0: none (a sanitizer's shadow memory needs it all)
    int wallSeconds = 60;     // killed after this long whatever it does
};

// The deepest nesting and the size a replay may have on its way in.
inline constexpr int kReplayMaxDepth = 64;

// The day of an address ("2027-01-04"), when it is a real date.
std::optional<CalendarDate> DayOf(const std::string& text);
// True for today and yesterday (UTC), the days a board takes entries for.
bool DayIsOpen(const CalendarDate& day, const DailyRules& rules);

// The checks that need no replay: the format, the day's seed, the build, a player's run of the
// arena, the frames. Empty when the replay may be played, else the reason.
std::string CheckBeforePlay(const nlohmann::json& replay, const CalendarDate& day, const DailyRules& rules);

// Plays `replayText` with the game's own replay in a child process under the limits and reads
// the place, points, knock-outs and time from that replay's report.
Verdict Verify(const std::string& replayText, const CalendarDate& day, const DailyRules& rules,
               const VerifierLimits& limits);

// The `gameVersion` the verifier program writes into its recordings (found by recording one
// frame under the board's own memory and CPU limits), so its own build is always accepted. Empty
// with `error` set when it cannot run.
std::string VerifierBuild(const VerifierLimits& limits, std::string& error);

}  // namespace tiltyard::board
