#pragma once
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {
class PlayerController;
}

namespace tiltyard::content {

struct ArenaTuning;

// The arena's screen overlay, laid out in reference pixels (1080 x 1920, origin bottom left).
struct HudParts {
    TextLabel* timerText = nullptr;
    TextLabel* needForWinText = nullptr;
    std::vector<TextLabel*> rows;  // leaderboard, top row first; each on its background image
    SceneObject* winPopup = nullptr;
    TextLabel* winnerText = nullptr;
    std::vector<TextLabel*> resultLines;  // the player's results in the win pop-up
    Button* restartButton = nullptr;
    Button* nextLevelButton = nullptr;
    SceneObject* revivePopup = nullptr;
    Button* reviveButton = nullptr;
    SceneObject* skillsPopUp = nullptr;
    TextLabel* skillText = nullptr;
    std::vector<SceneObject*> banners;
    SceneObject* indicatorPanel = nullptr;  // carries IndicatorPanel
    SceneObject* indicatorMarker = nullptr;
    // The HUD's own areas (leaderboard, countdown, goal) that edge markers keep out of.
    std::vector<SceneObject*> hudAreas;
};

HudParts BuildHud(Scene& scene, const ArenaTuning& tuning);
// The pop-ups' buttons call the match controller.
void BindButtons(const HudParts& hud, PlayerController& controller);

// Object names the input scripts and reports rely on.
inline constexpr const char* kRestartButton = "RestartButton";
inline constexpr const char* kNextLevelButton = "NextLevelButton";
inline constexpr const char* kReviveButton = "ReviveButton";

}  // namespace tiltyard::content
