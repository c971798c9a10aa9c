#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tiltyard {

struct CalendarDate {
    int year = 1970, month = 1, day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// "YYYY-MM-DD" with a real day of the Gregorian calendar; none otherwise.
std::optional<CalendarDate> ParseDate(std::string_view text);
std::string DateText(const CalendarDate& date);
// The day's match: the same seed for every player on that date, below 2^53 like every seed.
std::uint64_t DailySeed(const CalendarDate& date);

// Today by the clock (UTC, so every player's day turns at once), unless a date was set.
CalendarDate Today();
void SetToday(std::optional<CalendarDate> date);

// The arena match now starting or in play is the day's challenge (set by whoever started it,
// cleared once its result is counted).
void SetDailyInPlay(bool inPlay);
bool DailyInPlay();
// A newcomer followed a daily link: the start scene takes the name and shows the rules card,
// and then the day's match starts.
void SetDailyWaiting(bool waiting);
bool DailyWaiting();
// A daily result was kept as the day's best: the front end keeps that match's replay. Taking it
// clears it.
void NoteDailyKept();
bool TakeDailyKept();

// The short text a player shares: "Tiltyard daily 2026-12-31: 3rd of 10, 12 points", the place
// as the panel writes it ("=3rd" when shared).
std::string ShareText(const CalendarDate& date, const std::string& place, int riders, int points);

}  // namespace tiltyard
