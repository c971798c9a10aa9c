/*
 * Keeps a mutex-guarded queue, so threads can add and take lines concurrently; once sixteen wait,
 * each new line pushes out the oldest, and taking empties it.
 */
#include "engine/Announcements.h"

#include <cstddef>
#include <mutex>
#include <utility>

namespace tiltyard {
namespace {
constexpr std::size_t kKept = 16;
std::mutex mutex;
std::vector<std::string> lines;
}  // namespace

void Announce(std::string line) {
    if (line.empty()) return;
    std::lock_guard lock(mutex);
    if (lines.size() >= kKept) lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

std::vector<std::string> TakeAnnouncements() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
}

}  // namespace tiltyard
