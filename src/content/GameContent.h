#pragma once
#include <cstdint>
#include <string>

#include "engine/DataStore.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::content {

// Build indices of the scenes every scene switch relies on.
inline constexpr int kStartScene = 0;
inline constexpr int kTutorialScene = 1;
inline constexpr int kArenaScene = 2;
// Their names, which the behaviours load them by.
inline constexpr const char* kStartSceneName = "StartScene";
inline constexpr const char* kTutorialSceneName = "Tutorial";
inline constexpr const char* kArenaSceneName = "Arena";

// Everything the game brings to the engine: the scene registry, the packed resources and the
// execution order of the behaviour classes.
void InstallGame(Runtime& runtime);

// The start-up services of a launch (the analytics), once the settings are open.
void StartServices();

// The player's records: the rule a stored records document must keep.
DataStore::Check RecordsCheck();
// A run's start: no daily match in play, and `date` ("YYYY-MM-DD") taken as today, or the
// clock's day when empty; false when it is not a day.
bool UseDate(const std::string& date);
// Today as "YYYY-MM-DD" (the clock's day in UTC, or the one taken as today).
std::string TodayText();
bool IsDate(const std::string& text);
// The day's challenge (`--daily`, the start scene's button): marks the next arena match as
// today's and returns its seed.
std::uint64_t StartDaily();
// The day's match waits on the start scene for a newcomer's name and the rules card.
void WaitForDaily();
// True once after a daily match's result was kept as the day's best.
bool TakeDailyKept();
// Where the replay of the day's best match is kept: daily-best.json in the data folder.
std::string DailyReplayPath();

// The name-list tool of `--clean-names FILE`: keeps the lines without Cyrillic letters and
// writes them to filteredNames.json in the data folder. Returns the exit code.
int CleanNames(const std::string& file);

}  // namespace tiltyard::content
