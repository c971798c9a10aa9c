/*
 * Supplies the calendar day for the daily match, the seed worked out from it, and the flags that
 * tell other code how that match stands. Today prefers a date given to SetToday over the clock, so
 * setting one moves everything derived from Today. The flags hold until they are set again, except
 * the kept result, which reading clears.
 */
#include "hud/DailyChallenge.h"

#include "engine/RunContext.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include "hud/PlayerRecords.h"
#include "engine/Texts.h"

namespace tiltyard {
namespace {
std::optional<CalendarDate> todaySet;
bool dailyInPlay = false;
bool dailyWaiting = false;
bool dailyKept = false;
// Each run has its own day and daily match.
const bool kept = (RunState::Keep(todaySet), RunState::Keep(dailyInPlay), RunState::Keep(dailyKept), true);

int Field(std::string_view text, std::size_t from, std::size_t length) {
    int v = -1;
    const char* begin = text.data() + from;
    auto [end, ec] = std::from_chars(begin, begin + length, v);
    // The number must fill the field: "1a" stops early and gives -1. A minus sign does parse,
    // which is why ParseDate turns away values below 1.
    return ec == std::errc() && end == begin + length ? v : -1;
}
}  // namespace

std::optional<CalendarDate> ParseDate(std::string_view text) {
    // The length is tested first, so the fixed positions read here and by Field exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const CalendarDate d{Field(text, 0, 4), Field(text, 5, 2), Field(text, 8, 2)};
    if (d.year < 1 || d.month < 1 || d.day < 1) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
                                          std::chrono::day{static_cast<unsigned>(d.day)}};
    // Catches days the month lacks: 2024-02-29 passes, 2025-02-29 does not.
    if (!ymd.ok()) return std::nullopt;
    return d;
}

std::string DateText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
    return text;
}

std::uint64_t DailySeed(const CalendarDate& date) {
    // A mix of the day's number (splitmix64's finaliser), so neighbouring days play apart.
    std::uint64_t x = static_cast<std::uint64_t>(date.year) * 10000 + static_cast<std::uint64_t>(date.month) * 100 +
                      static_cast<std::uint64_t>(date.day);
    // For 2026-12-31 the number mixed here is 20261231. Changing a constant or a shift changes the
    // match a date gives.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x & ((std::uint64_t{1} << 53) - 1);
}

CalendarDate Today() {
    if (todaySet) return *todaySet;
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

void SetToday(std::optional<CalendarDate> date) { todaySet = date; }

void SetDailyInPlay(bool inPlay) { dailyInPlay = inPlay; }
bool DailyInPlay() { return dailyInPlay; }
void SetDailyWaiting(bool waiting) { dailyWaiting = waiting; }
bool DailyWaiting() { return dailyWaiting; }
void NoteDailyKept() { dailyKept = true; }
// Reads and clears in one step, so a second call gives false until NoteDailyKept runs again.
bool TakeDailyKept() { return std::exchange(dailyKept, false); }

std::string ShareText(const CalendarDate& date, const std::string& place, int riders, int points) {
    return Tr("share.daily", {{"date", FormatDate(date.year % 10000, date.month % 100, date.day % 100)},
                              {"place", place},
                              {"riders", FormatInteger(riders)},
                              {"points", TrCount("share.points", points)}});
}

}  // namespace tiltyard
