#pragma once
// The game in the page: the frame loop on the browser's animation frames, the canvas, the
// page's input, the name field, the settings in browser storage, and the report hook
// (`tiltyardReport()` in the page returns the same JSON report as the headless runner).
#include "app/Options.h"

namespace tiltyard::web {

// Starts the game; returns only when it cannot (no WebGL2), with the exit code.
int RunInPage(const app::Options& options);

}  // namespace tiltyard::web
