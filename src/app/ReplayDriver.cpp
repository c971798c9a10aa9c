/*
 * Drives a run frame by frame, either live or from a recording, and can record it at the same
 * time. Start sets the screen and wraps the scene-loaded hook, and has to come before the first
 * scene loads for the hooks to see it; BeforeFrame then runs ahead of each frame, and Finish once
 * at the end gives the exit code. The frame counter ties these together: it picks the recorded
 * frame length, screen size, input and state check. PlaybackClock stands apart and works out when
 * a replayed frame should end on the real clock.
 */
#include "app/ReplayDriver.h"

#include <cstdio>

#include "app/Report.h"
#include "content/GameContent.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace tiltyard::app {

ReplayDriver::ReplayDriver(const Options& options, const RunSetup& setup, Runtime& runtime, ScriptPlayer& script)
    : replay_(setup.replay), options_(options), sceneIndex_(setup.sceneIndex), runtime_(runtime), script_(script) {}

void ReplayDriver::Start() {
    if (replay_) runtime_.screen = {replay_->screenWidth, replay_->screenHeight};
    // A bots-only run (headless) hands the player's rider over in every scene it loads, and so
    // does its replay, in any front end.
    const bool botsOnly = replay_ ? replay_->botsOnly : options_.botsOnly && options_.headless;
    if (botsOnly) {
        // The earlier hook moves into the new one, so both run. The lambda holds this, so the
        // driver must live as long as the runtime may load scenes.
        runtime_.sceneLoaded = [this, before = std::move(runtime_.sceneLoaded)](Scene& scene) {
            const SceneAccount& account = runtime_.ActiveAccount();
            if (!(account.handPlayerToBot && account.handPlayerToBot(scene)))
                LogLine("--bots-only: this scene has no player's rider to hand to a bot");
            if (before) before(scene);
        };
    }
    // Only live runs with a player keep the daily replay; a headless one does so only with
    // --daily.
    keepDaily_ = !replay_ && !botsOnly && (!options_.headless || options_.daily);
    if (!options_.recordFile.empty() || keepDaily_) {
        recorder_.Start(runtime_, sceneIndex_, script_, botsOnly);
        // Wraps once more so that the recorder comes last: the rider is handed to the bot, then
        // the original hook runs, then the recorder notes the scene.
        runtime_.sceneLoaded = [this, before = std::move(runtime_.sceneLoaded)](Scene& scene) {
            if (before) before(scene);
            recorder_.SceneLoaded(runtime_);
        };
    }
}

// Reads the whole replay just for its starting size; on failure width and height stay as they
// were.
bool ReplayScreen(const std::string& path, int& width, int& height) {
    Replay replay;
    std::string error;
    if (!ReadReplayFile(path, replay, error)) return false;
    width = replay.screenWidth;
    height = replay.screenHeight;
    return true;
}

long ReplayDriver::Frames(long otherwise) const {
    return replay_ ? static_cast<long>(replay_->frameDeltas.size()) : otherwise;
}

PlaybackClock::Clock::time_point PlaybackClock::FrameEnd(Clock::time_point now, float dt) {
    // Behind by more than this, the playback starts over from the present.
    constexpr double kMostBehind = 0.25;
    const auto at = [this](double played) {
        return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(played / speed_));
    };
    // Each end is counted from start_ plus all the time played, so small delays do not add up. At
    // speed 2, 60 frames of 1/60 s end half a second after the start. If that end lies 0.3 s in
    // the past, the count restarts at now instead of rushing to catch up.
    if (!started_ || at(played_) + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kMostBehind)) < now) {
        if (started_) ++fallsBehind_;
        started_ = true;
        start_ = now;
        played_ = 0;
    }
    played_ += static_cast<double>(dt);
    recorded_ += static_cast<double>(dt);
    return at(played_);
}

void ReplayDriver::CheckState() {
    const bool recording = recorder_.Recording();
    const bool checking = replay_ && divergence_.empty() && nextCheck_ < replay_->stateChecks.size() &&
                          replay_->stateChecks[nextCheck_].frame == frame_;
    // Building and hashing a report is work, so it happens only on frames where the recorder wants
    // a state or the replay holds one. After the first divergence the replay's checks stop.
    if (!(recording && frame_ % kStateHashEvery == 0) && !checking) return;
    const StateHashes state = HashState(ReplayOutcome(BuildReport(runtime_, options_)));
    if (recording) recorder_.StateCheck(frame_, state);
    if (!checking) return;
    // A check lists only the fields that changed since the one before, and a missing hash means
    // the field is gone. recordedState_ adds them up, so the checks must be applied in order.
    for (const auto& [path, hash] : replay_->stateChecks[nextCheck_++].changed) {
        if (hash) recordedState_[path] = *hash;
        else recordedState_.erase(path);
    }
    const std::string field = FirstDifferentField(recordedState_, state);
    if (field.empty()) {
        agreedAt_ = frame_;
        return;
    }
    divergence_ = field + " at frame " + std::to_string(frame_) + ", after agreeing at frame " + std::to_string(agreedAt_);
    // The input is what a replay feeds in: the event nearest the frames where the states
    // parted (the last one within them, else the closest either side) is the first suspect when
    // a file was edited or a build reads input differently.
    long nearest = -1, distance = 0;
    // Events from agreedAt_ up to but not including frame_ have distance 0, and the last of them
    // wins. With 60 and 120, an event at 50 is 10 away and one at 120 is 1 away, as frame 120 has
    // not run yet. Equal distances above 0 keep the first found.
    for (std::size_t i = 0; i < replay_->eventFrames.size() && i < replay_->events.size(); ++i) {
        const long at = replay_->eventFrames[i];
        const long d = at < agreedAt_ ? agreedAt_ - at : at >= frame_ ? at - frame_ + 1 : 0;
        if (nearest < 0 || d < distance || (d == 0 && distance == 0)) {
            nearest = static_cast<long>(i);
            distance = d;
        }
    }
    if (nearest >= 0)
        divergence_ += "; the input event nearest: frame " + std::to_string(replay_->eventFrames[static_cast<std::size_t>(nearest)]) +
                       " " + ScriptEventJson(replay_->events[static_cast<std::size_t>(nearest)]).dump();
}

void ReplayDriver::KeepDailyReplay() {
    const std::string path = content::DailyReplayPath();
    std::string error;
    const std::string text = RecordingSoFar(options_);
    // The text is empty when nothing is being recorded; testing that first keeps an empty file
    // from replacing a kept replay.
    if (recorder_.Recording() && WriteDataFileAtomic(path, text, &error)) {
        LogLine("Daily: kept the replay of the day's best match as " + DisplayPath(path));
        if (dailyKept) dailyKept(text);
    } else
        LogLine("Daily: cannot keep the replay of the day's best match: " + error);
}

float ReplayDriver::BeforeFrame(float dt) {
    if (frame_ > 0) CheckState();
    // Comes before this frame's input reaches the recorder, so the kept replay ends with the last
    // finished frame.
    if (keepDaily_ && content::TakeDailyKept()) KeepDailyReplay();
    if (replay_) {
        if (frame_ < static_cast<long>(replay_->frameDeltas.size())) dt = replay_->frameDeltas[static_cast<std::size_t>(frame_)];
        while (nextResize_ < replay_->resizes.size() && replay_->resizes[nextResize_].frame <= frame_) ++nextResize_;
        // nextResize_ counts the resizes reached so far, so the one in force is just before it; at
        // 0 the starting size holds.
        runtime_.screen = nextResize_ == 0 ? ScreenSize{replay_->screenWidth, replay_->screenHeight}
                                           : ScreenSize{replay_->resizes[nextResize_ - 1].width, replay_->resizes[nextResize_ - 1].height};
        // In a replay the script's clock is the frame number, not seconds, so input falls on its
        // exact frame.
        script_.BeforeFrame(static_cast<double>(frame_));
    } else {
        script_.BeforeFrame(Time().runTime + dt);
    }
    ++frame_;
    recorder_.BeforeFrame(runtime_, dt);
    return dt;
}

std::string ReplayDriver::RecordingSoFar(const Options& options) const {
    return recorder_.Recording() ? recorder_.Snapshot(BuildReport(runtime_, options)) : std::string();
}

int ReplayDriver::Finish(const Options& options) {
    // A best match that ended in the last frame has no further BeforeFrame to keep it.
    if (keepDaily_ && content::TakeDailyKept()) KeepDailyReplay();
    int code = 0;
    std::string error;
    // The recorder may be running only for the daily replay, so a file name is required too.
    if (recorder_.Recording() && !options.recordFile.empty()) {
        if (!recorder_.Write(options.recordFile, BuildReport(runtime_, options), error)) {
            std::fprintf(stderr, "tiltyard: cannot write the replay: %s\n", CleanForDisplay(error, 1000).c_str());
            code = 1;
        }
    }
    // A divergence found on the way is reported instead of comparing the outcome. The outcome is
    // compared only when the recording has one and all its frames were played, so a replay stopped
    // early is not called different for that.
    if (replay_ && !divergence_.empty()) {
        std::fprintf(stderr, "tiltyard: the replay ended differently from the recording (first in %s)\n", CleanForDisplay(divergence_, 300).c_str());
        code = 1;
    } else if (replay_ && !replay_->outcome.is_null() && frame_ >= static_cast<long>(replay_->frameDeltas.size())) {
        const std::string differs = FirstDifference(replay_->outcome, ReplayOutcome(BuildReport(runtime_, options)));
        if (!differs.empty()) {
            std::fprintf(stderr, "tiltyard: the replay ended differently from the recording (first in '%s')\n", CleanForDisplay(differs, 300).c_str());
            code = 1;
        }
    }
    return code;
}

}  // namespace tiltyard::app
