#pragma once
#include <string>

#include "app/Options.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

inline constexpr float kHeadlessFrameDelta = 1.0f / 60.0f;

// Everything a run needs before its first frame: data folder, settings, seed, the game's
// scenes. Shared by the headless runner and the window. False with a reason when the
// requested scene or the input script is unusable.
struct RunSetup {
    int sceneIndex = 0;
    std::string inputText;
};
bool PrepareRun(const Options& options, Runtime& runtime, RunSetup& setup, std::string& error);

// Runs the frame loop at a fixed 1/60 s and writes the report. Returns the exit code.
int RunHeadless(const Options& options);

}  // namespace tiltyard::app
