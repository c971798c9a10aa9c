#pragma once

#include <functional>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/RunSetup.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

// The screen size a replay was recorded at, for opening its window; false when unreadable.
bool ReplayScreen(const std::string& path, int& width, int& height);

// Paces a window's playback by the recorded frame lengths: `speed` recorded seconds a second.
// A playback that falls behind (a slow machine, a dragged window) goes on from where it is
// rather than racing to catch up.
class PlaybackClock {
public:
    using Clock = std::chrono::steady_clock;
    explicit PlaybackClock(double speed) : speed_(speed > 0 ? speed : 1) {}
    // When a frame of `dt` recorded seconds that starts `now` should end.
    Clock::time_point FrameEnd(Clock::time_point now, float dt);
    // How often the playback fell behind and went on from the present, and the recorded seconds
    // played so far: a playback that falls behind cannot keep its speed.
    long FallsBehind() const { return fallsBehind_; }
    double Recorded() const { return recorded_; }
    double Speed() const { return speed_; }

private:
    double speed_;
    long fallsBehind_ = 0;
    double recorded_ = 0;
    bool started_ = false;
    Clock::time_point start_;
    double played_ = 0;  // recorded seconds since start_
};

// A live front end's side of replays (window, page): records the run with --record, or plays a
// --replay back with the recorded frame lengths, screens and input instead of the live ones.
class ReplayDriver {
public:
    // Call after PrepareRun.
    ReplayDriver(const Options& options, const RunSetup& setup, Runtime& runtime, ScriptPlayer& script);
    // Right before the first scene loads, with the run's screen and scene-load handler set:
    // starts the recording, or puts the recorded screen in place (and, for a bots-only
    // recording, hands the player's rider to a bot after each load).
    void Start();

    bool Replaying() const { return replay_ != nullptr; }
    // While a replay plays, the player's hands change nothing.
    bool TakesLiveInput() const { return !replay_; }
    // The frames to run: all the replay's, else `otherwise`.
    long Frames(long otherwise) const;
    // Before each frame, instead of script.BeforeFrame: queues the frame's scripted or recorded
    // input, records it, and returns the frame length to run (the recorded one when replaying).
    float BeforeFrame(float dt);
    // While replaying: the first frame and field in which the run parted from the recording's
    // state hashes ("riders[3].scores at frame 6120"); empty while they agree.
    const std::string& Divergence() const { return divergence_; }
    // At the end of the run: writes the recording, or checks that the replay ended as recorded.
    // Returns the exit code (0, or 1 with a line on stderr).
    int Finish(const Options& options);
    // The recording so far, for a front end that never ends (the page); empty when not recording.
    std::string RecordingSoFar(const Options& options) const;
    InputRecorder& Recorder() { return recorder_; }
    // While replaying: the frames still to play before the last match's scene loads.
    long FramesBeforeLastMatch() const { return replay_ ? std::max(0L, replay_->lastMatchFrame - frame_) : 0; }
    bool PlayedThrough() const { return replay_ && frame_ >= static_cast<long>(replay_->frameDeltas.size()); }

    // Told the replay's text each time a daily's result is kept (the daily board's entry).
    std::function<void(const std::string&)> dailyKept;

private:
    // Writes the recording so far as the replay of the day's best match.
    void KeepDailyReplay();
    std::shared_ptr<const Replay> replay_;
    // A live run, or a headless daily one, records itself so that a daily best can be kept.
    bool keepDaily_ = false;
    Options options_;
    int sceneIndex_;
    Runtime& runtime_;
    ScriptPlayer& script_;
    InputRecorder recorder_;
    void CheckState();
    long frame_ = 0;
    std::size_t nextResize_ = 0;
    std::size_t nextCheck_ = 0;
    long agreedAt_ = 0;  // the last checked frame whose state agreed
    std::map<std::string, std::uint32_t> recordedState_;
    std::string divergence_;
};

}  // namespace tiltyard::app
