#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tiltyard {

// A vibration asked for: its name and its pattern (milliseconds on, off, on, ...), and when (game
// seconds) for the run's account.
struct VibrationRecord {
    double time = 0;
    std::string name;
    std::vector<int> pattern;
};

// What the game wants felt, as plain data, like the sound cues: behaviours ask for a named
// vibration; a front end whose platform can vibrate drains the frame's requests (the page, with
// the "Vibration" setting on); every run lists them in its report.
class HapticCues {
public:
    static constexpr std::size_t kRequestsPerFrame = 16;
    static constexpr std::size_t kLogCapacity = 5000;

    // The game's vibrations, by name: "hit" (the player's strike hit), "knockout" (the player's
    // rider was knocked out), "win". An unknown name has an empty pattern and is felt as nothing.
    void Vibrate(std::string_view name);
    static std::vector<int> Pattern(std::string_view name);
    // "Vibration" from the settings store: 1 on, 0 off, missing on.
    static bool VibrationOn();

    void BeginFrame() { pending_.clear(); }
    const std::vector<VibrationRecord>& Pending() const { return pending_; }
    const std::vector<VibrationRecord>& Records() const { return log_; }
    void Reset();

private:
    std::vector<VibrationRecord> pending_;
    std::vector<VibrationRecord> log_;
};

HapticCues& Haptics();

}  // namespace tiltyard
