#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InputScript.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

struct RunSetup;

// Everything that decides a run, so it can be played again frame for frame: what it started
// with (scene, seed, screen, settings, arena tuning), every frame's length, and the input in
// the input-script form at the game time it was applied. `outcome` is the recorded run's report
// at its end (without the log); a replay checks that it ends the same way.
struct Replay {
    static constexpr int kFormatVersion = 1;

    std::string gameVersion;
    int sceneIndex = 0;
    std::string sceneName;
    std::uint64_t seed = 1;
    int screenWidth = 1080, screenHeight = 1920;
    bool botsOnly = false;
    nlohmann::json settings = nlohmann::json::object();  // the settings store at the start
    nlohmann::json tuning;                                 // the --tuning values; null: none
    std::vector<float> frameDeltas;                        // one per frame
    // Screen size changes: from frame `frame` (0-based) on, the screen is width x height.
    struct Resize {
        long frame;
        int width, height;
    };
    std::vector<Resize> resizes;
    std::vector<ScriptEvent> events;
    // The 0-based frame that applied each event: playback goes by frames, so a frame that
    // stops game time (a pause) cannot shift an event.
    std::vector<long> eventFrames;
    // The frame that loaded the last scene with a match (0 when the run began in it): what
    // comes before it a viewer may skip through undrawn.
    long lastMatchFrame = 0;
    nlohmann::json outcome;
};

// The events for a ScriptPlayer whose BeforeFrame is given the 0-based frame number.
std::vector<ScriptEvent> EventsByFrame(const Replay& replay);

// The file's JSON: frame lengths run-length coded as [[count, seconds], ...].
std::string ReplayText(const Replay& replay);
// False with a one-line reason for a damaged file or one of another format version.
bool ParseReplay(const std::string& text, Replay& out, std::string& error);
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error);

// A report without what may differ between two faithful runs of one match (the log, which
// names the front end's own lines).
nlohmann::json ReplayOutcome(nlohmann::json report);
// The first top-level field in which two outcomes differ; empty when they agree.
std::string FirstDifference(const nlohmann::json& recorded, const nlohmann::json& replayed);

// Reads the replay into the run's setup (scene, input, tuning); false with a one-line reason.
bool LoadReplay(const std::string& path, const Runtime& runtime, RunSetup& setup, std::string& error);
// At the end of PrepareRun: the recorded seed, settings (kept in memory) and screen.
void StartReplay(const Replay& replay, Runtime& runtime);

// Opens the settings store in memory with these values: a replay or a study leaves the
// player's stored settings alone.
void OpenScratchSettings(const nlohmann::json& values);
nlohmann::json SettingsValues();

}  // namespace tiltyard::app
