#pragma once
#include <string>

namespace tiltyard::app {

// A name list longer than this is no name list.
inline constexpr long long kMaxNameListBytes = 16LL << 20;

// `tiltyard --clean-names FILE`: runs the name filter on a plain-text file and writes
// "filteredNames.json" into the data folder (`dataDir` when given). 0 on success; 2 with one
// line when FILE is not a regular file or too large, 1 when it cannot be read (the output is
// then left alone) or the output cannot be written.
int RunCleanNames(const std::string& file, const std::string& dataDir = {});

}  // namespace tiltyard::app
