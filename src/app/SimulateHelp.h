#pragma once

namespace tiltyard::app {

// What `tiltyard simulate --help` prints: every form and every option.
const char* SimulateHelpText();

}  // namespace tiltyard::app
