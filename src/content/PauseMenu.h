#pragma once
#include "engine/Runtime.h"

namespace tiltyard::content {

// Object names of the pause panel and the pause button, for input scripts.
inline constexpr const char* kPausePanel = "PausePanel";
inline constexpr const char* kResumeButton = "ResumeButton";
inline constexpr const char* kSoundButton = "SoundButton";
inline constexpr const char* kMusicButton = "MusicButton";
inline constexpr const char* kVibrationButton = "VibrationButton";
inline constexpr const char* kPlaceButton = "PlaceButton";
inline constexpr const char* kMainMenuButton = "MainMenuButton";
inline constexpr const char* kPauseButton = "PauseButton";

// What a scene's pause panel offers besides the switches and the main menu: a pause button in
// the top right corner (for fingers; keys and pads have Escape and Start), and another place
// to play (a scene's build index and the button's caption; -1 for none).
struct PauseChoices {
    bool pauseButton = false;
    const char* placeScene = nullptr;  // by name
    const char* placeLabel = "";
};

// Adds the pause panel (hidden until the game pauses) to the scene, last, so it lies over
// everything else, and the pause button just under it.
void BuildPausePanel(Scene& scene, const PauseChoices& choices = {});

// The builder with the pause panel added after it.
SceneBuilder WithPausePanel(SceneBuilder builder, PauseChoices choices = {});

}  // namespace tiltyard::content
