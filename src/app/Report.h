#pragma once
#include <nlohmann/json.hpp>

#include "app/Options.h"

namespace tiltyard {
class Runtime;
}

namespace tiltyard::app {

// The JSON account of a run: where it ended, how long it ran, what it logged, and the state of
// the game's parts.
nlohmann::json BuildReport(Runtime& runtime, const Options& options);
// Writes the report where --report asks (nothing when it was not given); 0, or 1 with a line on
// stderr when the file cannot be written.
int WriteReport(Runtime& runtime, const Options& options);

}  // namespace tiltyard::app
