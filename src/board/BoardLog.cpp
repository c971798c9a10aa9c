/*
 * Turns each event into a single JSON line on standard error, building the text first and holding
 * a process-wide mutex only while writing, so lines from different threads don't mix.
 */
#include "board/BoardLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace tiltyard::board {

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Log(const char* level, const char* event, nlohmann::json fields) {
    static std::mutex mutex;
    const long long ms = NowMs();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    nlohmann::json line = {{"time", stamp}, {"level", level}, {"event", event}};
    // update overwrites existing keys, so a field named time, level or event replaces the standard
    // value; anything that isn't an object is dropped.
    if (fields.is_object()) line.update(fields);
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::lock_guard lock(mutex);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace tiltyard::board
