/*
 * Turns a named vibration request into a timed record and puts it in two capped lists, one for the
 * frame and one for the run. Vibrate fills both, BeginFrame empties only the first, and Reset
 * clears both.
 */
#include "engine/Haptics.h"

#include "engine/RunContext.h"

#include "engine/Settings.h"
#include "engine/Time.h"

namespace tiltyard {

HapticCues& Haptics() {
    static HapticCues cues;
    static const bool kept = (RunState::Keep(cues), true);
    (void)kept;
    return cues;
}

std::vector<int> HapticCues::Pattern(std::string_view name) {
    // Short for what happens often, longer for what ends something.
    if (name == "hit") return {40};
    if (name == "knockout") return {120, 60, 120};
    if (name == "win") return {60, 50, 60, 50, 200};
    return {};
}

void HapticCues::Vibrate(std::string_view name) {
    VibrationRecord record{GameTime(), std::string(name), Pattern(name)};
    // The caps are separate: a 17th request in one frame is still logged but not queued.
    if (log_.size() < kLogCapacity) log_.push_back(record);
    if (pending_.size() < kRequestsPerFrame) pending_.push_back(std::move(record));
}

bool HapticCues::VibrationOn() {
    const Settings& settings = GameSettings();
    return !settings.Has("Vibration") || settings.GetInt("Vibration") != 0;
}

void HapticCues::Reset() {
    pending_.clear();
    log_.clear();
}

}  // namespace tiltyard
