#include "app/InputRecorder.h"

#include <algorithm>

#include "content/ArenaTuningFile.h"
#include "content/GameContent.h"
#include "app/RunSetup.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace tiltyard::app {

InputRecorder::~InputRecorder() { Stop(); }

void InputRecorder::Stop() {
    if (!recording_) return;
    recording_ = false;
    Input().queued = nullptr;
}

void InputRecorder::Start(const Runtime& runtime, int sceneIndex, ScriptPlayer& script, bool botsOnly) {
    replay_ = Replay{};
    replay_.gameVersion = RecordingGameVersion();
    replay_.sceneIndex = sceneIndex;
    replay_.sceneName = runtime.SceneName(sceneIndex);
    replay_.seed = SeedInUse();
    replay_.screenWidth = lastWidth_ = runtime.screen.width;
    replay_.screenHeight = lastHeight_ = runtime.screen.height;
    replay_.botsOnly = botsOnly;
    replay_.today = content::TodayText();
    replay_.settings = RecordedSettings(SettingsValues());
    replay_.stateHashEvery = kStateHashEvery;
    lastState_.clear();
    lastTime_ = 0;
    replay_.tuning = content::ArenaTuningValues();
    lastPad_ = GamepadState{};
    recording_ = true;

    Input().queued = [this](const QueuedInput& in) {
        ScriptEvent e;
        switch (in.kind) {
            case QueuedInput::Pointer:
                e.kind = ScriptEvent::Pointer;
                e.pointerAction = in.action;
                e.x = in.x;
                e.y = in.y;
                break;
            case QueuedInput::KeyEvent:
                // A key the script form cannot name changes nothing in the game either.
                if (KeyName(in.key).empty()) return;
                e.kind = ScriptEvent::KeyEvent;
                e.name = std::string(KeyName(in.key));
                e.down = in.down;
                break;
            case QueuedInput::Text:
                e.kind = ScriptEvent::Typed;
                e.text = std::string(in.text);
                break;
        }
        pending_.push_back(std::move(e));
    };
    // Pointer, key and text events of a script reach the input queue and are heard there.
    script.due = [this](const ScriptEvent& e) {
        if (e.kind == ScriptEvent::Joystick || e.kind == ScriptEvent::JoystickRelease || e.kind == ScriptEvent::Click ||
            e.kind == ScriptEvent::Field)
            pending_.push_back(e);
    };
}

void InputRecorder::BeforeFrame(const Runtime& runtime, float dt) {
    if (!recording_) return;
    if (runtime.screen.width != lastWidth_ || runtime.screen.height != lastHeight_) {
        lastWidth_ = runtime.screen.width;
        lastHeight_ = runtime.screen.height;
        replay_.resizes.push_back({static_cast<long>(replay_.frameDeltas.size()), lastWidth_, lastHeight_});
    }
    // The pad is state, not events: it is kept whenever it changed. A pause asked for outside the
    // input (the window or the tab left) is kept too; one that a key or the pad's Start asked
    // for is asked again on replay with the same value, which changes nothing.
    const GamepadState& pad = Input().PendingGamepad();
    if (pad.connected != lastPad_.connected || pad.stickX != lastPad_.stickX || pad.stickY != lastPad_.stickY ||
        pad.buttons != lastPad_.buttons) {
        lastPad_ = pad;
        pending_.push_back(PadEvent(pad));
    }
    if (const std::optional<bool> pause = runtime.PendingPause()) {
        ScriptEvent e;
        e.kind = ScriptEvent::Pause;
        e.down = *pause;
        pending_.push_back(e);
    }
    // The game time this frame will have, computed as the frame loop does. A paused frame keeps
    // the time, so what is asked while paused would carry the time a running frame of its own
    // length would have had: kept from going back, the times stay in order with the frames.
    lastTime_ = std::max(lastTime_, Time().time + static_cast<double>(dt * Time().timeScale));
    const double frameTime = lastTime_;
    for (ScriptEvent& e : pending_) {
        e.t = frameTime;
        replay_.events.push_back(std::move(e));
        replay_.eventFrames.push_back(static_cast<long>(replay_.frameDeltas.size()));
    }
    pending_.clear();
    replay_.frameDeltas.push_back(dt);
}

void InputRecorder::StateCheck(long frame, const StateHashes& state) {
    if (!recording_) return;
    Replay::StateCheck check{frame, {}};
    std::map<std::string, std::uint32_t> now(state.begin(), state.end());
    for (const auto& [path, hash] : state) {
        const auto it = lastState_.find(path);
        if (it == lastState_.end() || it->second != hash) check.changed.emplace_back(path, hash);
    }
    for (const auto& [path, hash] : lastState_)
        if (!now.count(path)) check.changed.emplace_back(path, std::nullopt);
    lastState_ = std::move(now);
    replay_.stateChecks.push_back(std::move(check));
}

void InputRecorder::SceneLoaded(const Runtime& runtime) {
    // Inside the frame that loads it, whose length is already kept.
    if (recording_ && runtime.ActiveAccount().results) {
        replay_.lastMatchFrame = replay_.frameDeltas.empty() ? 0 : static_cast<long>(replay_.frameDeltas.size()) - 1;
        replay_.today = content::TodayText();
    }
}

std::string InputRecorder::Snapshot(const nlohmann::json& report) const {
    Replay replay = replay_;
    replay.outcome = ReplayOutcome(report);
    return ReplayText(replay);
}

bool InputRecorder::Write(const std::string& path, const nlohmann::json& report, std::string& error) {
    Stop();
    replay_.outcome = ReplayOutcome(report);
    return WriteTextFileAtomic(path, ReplayText(replay_), &error);
}

}  // namespace tiltyard::app
