#pragma once

namespace tiltyard::app {

// The `tiltyard` program: parses the command line and runs the headless runner or the window.
int Main(int argc, char** argv);

}  // namespace tiltyard::app
