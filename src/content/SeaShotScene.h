#pragma once

namespace tiltyard {
class Scene;
}

namespace tiltyard::content {

// Build index and name of the cannon-shot sea game; it reloads itself by that name.
inline constexpr int kSeaShotScene = 3;
// The sea game's own way back to the start scene.
inline constexpr const char* kSeaBackButton = "SeaBackButton";
inline constexpr const char* kSeaShotSceneName = "SeaShot";

// The sea game: a cannon on a pier, the figure in its mouth, three ships crossing, a shark,
// a shore with a fence, the power gauge, the win and lose panels and the restart button.
void BuildSeaShotScene(Scene& scene);

}  // namespace tiltyard::content
