#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/InputScript.h"
#include "engine/JsonFile.h"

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
    // The day ("YYYY-MM-DD", UTC) the last match began on: a daily challenge started in the run
    // is that day's, so its replay plays the same match on any later day. Empty in older files.
    std::string today;
    nlohmann::json outcome;
    // Every `stateHashEvery` frames the state (as the outcome reports it) is kept as one short hash
    // a field, only those that changed since the check before (none: the field went away). A
    // replay compares them as it plays, so a divergence is named by its first frame and field.
    int stateHashEvery = 0;  // 0: none kept (older files)
    struct StateCheck {
        long frame;  // the frames run before it
        std::vector<std::pair<std::string, std::optional<std::uint32_t>>> changed;
    };
    std::vector<StateCheck> stateChecks;
};

// How often a recording keeps its state's hashes: once a second at the usual frame rate.
inline constexpr int kStateHashEvery = 60;

// One hash a field of a state, by path ("riders[3].scores"), in the state's own order.
using StateHashes = std::vector<std::pair<std::string, std::uint32_t>>;
StateHashes HashState(const nlohmann::json& state);
// The first field in which a recorded state (its checks applied in turn) and a replayed one
// differ, the riders first, then the match's standing and the rest of play, and what only
// presents it (camera, pop-ups, sounds) last;
// empty when they agree.
std::string FirstDifferentField(const std::map<std::string, std::uint32_t>& recorded, const StateHashes& replayed);

// The build a recording names: the version, then the build id.
std::string RecordingGameVersion();

// The settings a recording keeps: those that change play or how it is presented, never keys or
// entries the game does not know.
nlohmann::json RecordedSettings(const nlohmann::json& values);

// The events for a ScriptPlayer whose BeforeFrame is given the 0-based frame number.
std::vector<ScriptEvent> EventsByFrame(const Replay& replay);

// The file's JSON: frame lengths run-length coded as [[count, seconds], ...].
std::string ReplayText(const Replay& replay);
// False with a one-line reason for a damaged file or one of another format version. Every
// number is checked for its type and range before it is used; nothing is thrown.
bool ParseReplay(const std::string& text, Replay& out, std::string& error);
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error, ReadFailure* failure = nullptr);

// A report without what may differ between two faithful runs of one match (the log, which
// names the front end's own lines, and the objects), its sounds kept as their count and a hash.
nlohmann::json ReplayOutcome(nlohmann::json report);
// The first field in which two outcomes differ (as FirstDifferentField); empty when they agree.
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
