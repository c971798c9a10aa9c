#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace tiltyard::board {

// One JSON line on standard error: {"time","level","event", ...fields}. Texts from the network
// are cleaned before they get here.
void Log(const char* level, const char* event, nlohmann::json fields = nlohmann::json::object());
long long NowMs();

}  // namespace tiltyard::board
