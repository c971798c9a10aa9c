#pragma once

namespace tiltyard {
class Scene;
}

namespace tiltyard::content {

// Build index 0: the player's mount grazing under the player's name, the name field and roll
// button, the play button and the three-tab panel about mount, speed and lance.
void BuildStartScene(Scene& scene);

// Characters a typed name may have: the shown name's limit (checked where the scene is built).
inline constexpr int kNameCharacterLimit = 18;
// The rules card's button, which starts the day's match.
inline constexpr const char* kRulesButton = "RulesButton";

}  // namespace tiltyard::content
