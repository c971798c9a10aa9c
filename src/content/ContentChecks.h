#pragma once
#include <string>
#include <vector>

namespace tiltyard::content {

struct ArenaTuning;

// Content errors an arena scene can be built with. Each one found is written to the log with
// the value used instead, and mended in the tuning; the messages are returned as well.
std::vector<std::string> CheckArenaTuning(ArenaTuning& tuning);

// The packed name lists the roster draws bot names from: a missing, unreadable or empty list
// is reported (the roster then names its bots from a fallback word).
std::vector<std::string> CheckNameLists();

}  // namespace tiltyard::content
