#pragma once
#include <string>

namespace tiltyard {
class Runtime;
}

namespace tiltyard::content {

// Build indices of the scenes every scene switch relies on.
inline constexpr int kStartScene = 0;
inline constexpr int kTutorialScene = 1;
inline constexpr int kArenaScene = 2;
// Their names, which the behaviours load them by.
inline constexpr const char* kStartSceneName = "StartScene";
inline constexpr const char* kTutorialSceneName = "Tutorial";
inline constexpr const char* kArenaSceneName = "Arena";

// Everything the game brings to the engine: the scene registry, the packed resources and the
// execution order of the behaviour classes.
void InstallGame(Runtime& runtime);

// The start-up services of a launch (the analytics), once the settings are open.
void StartServices();

// The name-list tool of `--clean-names FILE`: keeps the lines without Cyrillic letters and
// writes them to filteredNames.json in the data folder. Returns the exit code.
int CleanNames(const std::string& file);

}  // namespace tiltyard::content
