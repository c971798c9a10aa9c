#pragma once
#include "core/Vec3.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::content {

// Object names of the two switches, for scripted clicks.
inline constexpr const char* kSoundToggle = "SoundToggle";
inline constexpr const char* kMusicToggle = "MusicToggle";

// Two small buttons, "Sound" over "Music", kept to the top-left corner of the screen; `at` is
// the centre of the upper one (reference pixels).
void AddSoundToggles(Scene& scene, Vec3 at);

}  // namespace tiltyard::content
