#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "app/Options.h"
#include "engine/Runtime.h"

namespace tiltyard::app {

class MatchSummary;

inline constexpr float kHeadlessFrameDelta = 1.0f / 60.0f;

// Everything a run needs before its first frame: data folder, settings, seed, the game's
// scenes. Shared by the headless runner and the window. False with a reason when the
// requested scene or the input script is unusable.
struct RunSetup {
    int sceneIndex = 0;
    std::vector<ScriptEvent> inputEvents;  // the --input script, read and checked
};
bool PrepareRun(const Options& options, Runtime& runtime, RunSetup& setup, std::string& error);

// The frames --seconds (at 1/60 s each) or else --frames asks for; `otherwise` when neither is given.
long FramesAsked(const Options& options, long otherwise);

// With --bots-only the player's rider of an arena scene rides as one more bot: its own bot
// name, its own strike loop, no steering. Call it after the scene is built, before its first
// frame. False when the scene holds no arena roster.
bool MakePlayerABot();

// A headless run driven one frame at a time at 1/60 s: the runner, tests and benchmarks share it.
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Prepares the run, loads the scene and, with --summary, writes the account to `summaryOut`.
    bool Start(const Options& options, std::string& error, std::FILE* summaryOut = nullptr);
    void Frame();
    // The frames --frames or --seconds ask for (600 when neither is given).
    long FramesToRun() const { return frames_; }
    // Ends the account of the match (with --summary) and closes the settings.
    void Finish();

    Runtime runtime;

private:
    std::unique_ptr<ScriptPlayer> script_;
    std::unique_ptr<MatchSummary> summary_;
    long frames_ = 600;
    bool started_ = false;
};

// Runs the frame loop at a fixed 1/60 s and writes the report. Returns the exit code.
int RunHeadless(const Options& options);

}  // namespace tiltyard::app
