#pragma once
#include <string>

namespace tiltyard {

// The source's commit this program was built from (12 hex digits, "+changes" when the tree had
// uncommitted changes, "unknown" outside a checkout).
std::string BuildCommit();
// A hash of the running program's own file (16 hex digits); empty where it cannot be read.
std::string ProgramHash();
// "<commit>/<program hash>" (just the commit where the program cannot be read): what studies and
// recordings name their build by. Two programs of one commit built differently differ here.
std::string BuildId();

}  // namespace tiltyard
