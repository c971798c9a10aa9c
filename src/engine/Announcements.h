#pragma once
#include <string>
#include <vector>

namespace tiltyard {

// Lines a screen reader should say about what only the picture shows (the scene opened, the
// countdown, the player's knock-outs, the result, the pause panel's choices). The page hands
// them to its polite live region; other front ends let them go. Kept to the latest few, so a
// front end that never takes them holds no more than that.
void Announce(std::string line);
// The lines since the last call, oldest first.
std::vector<std::string> TakeAnnouncements();

}  // namespace tiltyard
