#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "app/Options.h"
#include "app/ReplayFile.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

inline constexpr float kHeadlessFrameDelta = 1.0f / 60.0f;

// Everything a run needs before its first frame: data folder, settings, seed, the game's
// scenes. Shared by the headless runner, the window and the page. False with a reason when
// the requested scene or the input script is unusable.
struct RunSetup {
    int sceneIndex = 0;
    std::vector<ScriptEvent> inputEvents;  // the --input script, read and checked
    std::shared_ptr<const Replay> replay;  // --replay: the run to play again
    // The exit code when PrepareRun fails: 1 for a file that cannot be read, 2 for one that can
    // but is unusable, a bad option or an unknown scene.
    int failureCode = 2;
};

bool PrepareRun(const Options& options, Runtime& runtime, RunSetup& setup, std::string& error);
// A daily link brings newcomers too: with no name in the settings store (opened by now), the
// start scene takes one and shows the rules card before the day's match.
void WelcomeDailyNewcomer(const Options& options, RunSetup& setup);

// The seed the last PrepareRun gave the random source.
std::uint64_t SeedInUse();

// The frames --seconds (at 1/60 s each) or else --frames asks for; `otherwise` when neither is given.
long FramesAsked(const Options& options, long otherwise);

}  // namespace tiltyard::app
