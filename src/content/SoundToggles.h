#pragma once
#include "core/Vec3.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::content {

// Object names of the switches, for scripted clicks.
inline constexpr const char* kSoundToggle = "SoundToggle";
inline constexpr const char* kMusicToggle = "MusicToggle";
inline constexpr const char* kVibrationToggle = "VibrationToggle";

// Three small buttons in a row, "Sound", "Music" and "Vibration", kept to the top-left corner
// of the screen; `at` is the centre of the first (reference pixels).
void AddSoundToggles(Scene& scene, Vec3 at);

}  // namespace tiltyard::content
