/*
 * Turns the game's requests for sound into two lists: the run's log, which grows until Reset, and
 * the frame's pending list, which a sound device reads. Play and Play2D both go through Add, which
 * fills the log first and then the pending list, each with its own cap. BeginFrame has to empty
 * the pending list each frame, or it fills up and later cues go unplayed.
 */
#include "engine/audio/AudioCues.h"

#include "engine/RunContext.h"

#include <algorithm>
#include <functional>

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/graphics/Camera.h"

namespace tiltyard {

AudioCues& Audio() {
    static AudioCues cues;
    // A static initialiser runs once, so Keep gets cues a single time however often Audio() is
    // called.
    static const bool kept = (RunState::Keep(cues), true);
    (void)kept;
    return cues;
}

void AudioCues::Play(std::string_view cue, Vec3 at) { Add(cue, at, true); }
void AudioCues::Play2D(std::string_view cue) { Add(cue, {}, false); }

void AudioCues::KnowCues(std::vector<std::string> names) {
    // KnowsCue's binary search needs this order.
    std::sort(names.begin(), names.end());
    known_ = std::move(names);
}

bool AudioCues::KnowsCue(std::string_view cue) const {
    // Without a list every cue counts as known, so nothing is reported.
    return known_.empty() || std::binary_search(known_.begin(), known_.end(), cue, std::less<>());
}

void AudioCues::Add(std::string_view cue, Vec3 at, bool positioned) {
    // An unknown cue is only reported here; it is still logged and queued below.
    if (!KnowsCue(cue) && std::find(unknownReported_.begin(), unknownReported_.end(), cue) == unknownReported_.end()) {
        unknownReported_.emplace_back(cue);
        LogLine("Audio: no sound for the cue '" + std::string(cue) + "'");
    }
    if (log_.size() < kLogCapacity) {
        // A match lists a few hundred cues: room for them at the first, not a growth every so often.
        if (log_.capacity() == 0) log_.reserve(1024);
        log_.push_back({GameTime(), std::string(cue), at, positioned});
    } else if (!logFull_) {
        logFull_ = true;
        LogLine("Audio: the cue log is full at " + std::to_string(kLogCapacity) + " cues; later cues are played but not listed");
    }
    // The 65th cue of a frame is already in the log but never reaches the pending list.
    if (pending_.size() >= kRequestsPerFrame) {
        if (!requestsDropped_) {
            // BeginFrame leaves this set, so later crowded frames drop cues without another line
            // until Reset.
            requestsDropped_ = true;
            LogLine("Audio: more than " + std::to_string(kRequestsPerFrame) + " cues in one frame; the rest are not played");
        }
        return;
    }
    if (pending_.capacity() < kRequestsPerFrame) pending_.reserve(kRequestsPerFrame);
    pending_.push_back({std::string(cue), at, positioned});
}

void AudioCues::SetMusic(std::string_view loop) {
    music_ = loop;
}

void AudioCues::FollowMainCamera() {
    const Camera* camera = Camera::Main();
    // With no main camera the listener stays where it last was.
    if (!camera) return;
    const Transform& t = camera->Object().transform();
    const Quat rotation = t.Rotation();
    listener = {t.Position(), rotation * Vec3::Forward(), rotation * Vec3::Up()};
}

namespace {
bool SettingOn(std::string_view key) {
    const Settings& settings = GameSettings();
    return !settings.Has(key) || settings.GetInt(key) != 0;
}
}  // namespace

bool AudioCues::SoundOn() { return SettingOn("Sound"); }
bool AudioCues::MusicOn() { return SettingOn("Music"); }

// The muted switch survives this, as does the list of known names.
void AudioCues::Reset() {
    pending_.clear();
    log_.clear();
    music_.clear();
    listener = {};
    unknownReported_.clear();
    requestsDropped_ = false;
    logFull_ = false;
}

}  // namespace tiltyard
