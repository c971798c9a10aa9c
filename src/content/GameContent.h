#pragma once

namespace tiltyard {
class Runtime;
}

namespace tiltyard::content {

// Build indices of the scenes every scene switch relies on.
inline constexpr int kStartScene = 0;
inline constexpr int kTutorialScene = 1;
inline constexpr int kArenaScene = 2;

// Everything the game brings to the engine: the scene registry, the packed resources and the
// execution order of the behaviour classes.
void InstallGame(Runtime& runtime);

}  // namespace tiltyard::content
