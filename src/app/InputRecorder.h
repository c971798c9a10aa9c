#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "app/Options.h"
#include "app/ReplayFile.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

// Records a run as a replay (`--record`): what it started with, every frame's length, and the
// input each frame applied, live (window, page) or from a script, as script events stamped with
// the game time of the frame that applied them.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Call after PrepareRun (the seed and settings are then those of the run) and before the
    // first scene loads. Starts listening to the input queue and to the script's events.
    void Start(const Runtime& runtime, int sceneIndex, ScriptPlayer& script, bool botsOnly);
    // Call right before runtime.Frame(dt), after this frame's input has been queued.
    void BeforeFrame(const Runtime& runtime, float dt);
    // Keeps the state's hashes after `frame` frames: those fields that changed since the last check.
    void StateCheck(long frame, const StateHashes& state);
    // After every scene load: marks the frame that loaded the last scene with a match.
    void SceneLoaded(const Runtime& runtime);
    // Ends the recording with the run's report and writes the file atomically.
    bool Write(const std::string& path, const nlohmann::json& report, std::string& error);
    bool Recording() const { return recording_; }
    // The replay so far, ending with this report; the recording goes on.
    std::string Snapshot(const nlohmann::json& report) const;
    // An input that reached the game past the input queue (the page's own name field).
    void Note(ScriptEvent event) {
        if (recording_) pending_.push_back(std::move(event));
    }

private:
    void Stop();
    Replay replay_;
    std::vector<ScriptEvent> pending_;
    bool recording_ = false;
    int lastWidth_ = 0, lastHeight_ = 0;
    double lastTime_ = 0;
    std::map<std::string, std::uint32_t> lastState_;
    GamepadState lastPad_;
};

}  // namespace tiltyard::app
