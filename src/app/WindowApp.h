#pragma once
#include "app/Options.h"

namespace tiltyard::app {

// Opens the window and plays: the frame loop capped at the target frame rate, mouse and touch
// as the pointer, keys for steering. With --screenshot it renders a fixed number of frames at
// 1/60 s and writes the last one. Returns the exit code (1 when no window can be opened).
int RunWindowed(const Options& options);
// True when a window can be opened here (for `make play`).
bool CanOpenWindow();

}  // namespace tiltyard::app
