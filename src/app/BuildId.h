#pragma once
#include <string>

namespace tiltyard {

// The source's commit this program was built from (12 hex digits, "+changes" when the tree had
// uncommitted changes, "unknown" outside a checkout).
std::string BuildCommit();
// A hash of the running program's own file (16 hex digits); empty where it cannot be read.
std::string ProgramHash();
// A hash of the sources and data the program was built from (16 hex digits), made by the build.
std::string SourceHash();
// "<commit>/<source hash>": what studies and recordings name their build by. Every copy of one
// build (the build folder's, the installed one) agrees, and uncommitted changes differ here.
std::string BuildId();

}  // namespace tiltyard
