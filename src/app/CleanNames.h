#pragma once
#include <string>

namespace tiltyard::app {

// `tiltyard --clean-names FILE`: runs the name filter on a plain-text file and writes
// "filteredNames.json" into the data folder. 0 on success, 1 with a message on stderr.
int RunCleanNames(const std::string& file);

}  // namespace tiltyard::app
