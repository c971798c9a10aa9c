#pragma once
#include "engine/Runtime.h"

namespace tiltyard::content {

// Object names of the pause panel, for input scripts.
inline constexpr const char* kPausePanel = "PausePanel";
inline constexpr const char* kResumeButton = "ResumeButton";
inline constexpr const char* kSoundButton = "SoundButton";
inline constexpr const char* kMusicButton = "MusicButton";
inline constexpr const char* kMainMenuButton = "MainMenuButton";

// Adds the pause panel (hidden until the game pauses) to the scene, last, so it lies over
// everything else.
void BuildPausePanel(Scene& scene);

// The builder with the pause panel added after it.
SceneBuilder WithPausePanel(SceneBuilder builder);

}  // namespace tiltyard::content
