#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Vec3.h"

namespace tiltyard {

// One cue asked for during a frame: a name from the sound bank, placed in the world or, when
// not positioned, heard the same in both ears.
struct CueRequest {
    std::string name;
    Vec3 position;
    bool positioned = false;
};

// A cue as the run's account keeps it: when (game seconds) and where it was asked for.
struct CueRecord {
    double time = 0;
    std::string name;
    Vec3 position;
    bool positioned = false;
};

// Where the ears are: the main camera's placement, forward +z and up +y of its rotation.
struct Listener {
    Vec3 position;
    Vec3 forward = Vec3::Forward();
    Vec3 up = Vec3::Up();
};

// What the game wants heard, as plain data. Behaviours ask for named cues; the platform's
// audio device (if any) drains the frame's requests and plays them. Headless runs have no
// device: the requests only go into the cue log, which the report lists.
class AudioCues {
public:
    static constexpr std::size_t kRequestsPerFrame = 64;
    static constexpr std::size_t kLogCapacity = 20000;

    void Play(std::string_view cue, Vec3 at);
    void Play2D(std::string_view cue);
    // The loop that plays under the scene; empty for none. Setting the same loop again keeps it going.
    void SetMusic(std::string_view loop);
    const std::string& Music() const { return music_; }

    // The frame loop: a new frame's requests start empty; the listener follows the main camera.
    void BeginFrame() { pending_.clear(); }
    void FollowMainCamera();

    // The device side.
    const std::vector<CueRequest>& Pending() const { return pending_; }
    Listener listener;
    // Key M: silence everything without touching the stored settings.
    bool muted = false;
    // "Sound" and "Music" from the settings store: 1 on, 0 off, missing on.
    static bool SoundOn();
    static bool MusicOn();

    const std::vector<CueRecord>& Records() const { return log_; }
    // Keeps the cue log's list of known names: Reset starts a run's log afresh.
    void Reset();

    // The cue names the sound sheet holds. Once they are given, a cue asked for that is not
    // among them is logged (once a name), with or without a sound device, so a mistyped cue
    // shows in every run's log.
    void KnowCues(std::vector<std::string> names);
    bool HasCueList() const { return !known_.empty(); }
    bool KnowsCue(std::string_view cue) const;

private:
    void Add(std::string_view cue, Vec3 at, bool positioned);
    std::vector<CueRequest> pending_;
    std::vector<CueRecord> log_;
    std::string music_;
    std::vector<std::string> known_;  // sorted
    std::vector<std::string> unknownReported_;
    bool requestsDropped_ = false;
    bool logFull_ = false;
};

AudioCues& Audio();

}  // namespace tiltyard
