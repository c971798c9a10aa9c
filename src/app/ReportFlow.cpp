/*
 * Copies two stored settings into the report and, when the scene holds a Tutorial, its progress;
 * otherwise the `tutorial` field stays absent.
 */
#include "app/ReportFlow.h"

#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "hud/Tutorial.h"

namespace tiltyard::app {

void AddFlow(nlohmann::json& report, const Scene* scene) {
    const Settings& settings = GameSettings();
    report["settings"] = {{"PlayerName", settings.GetString("PlayerName")}, {"tutorial", settings.GetInt("tutorial")}};

    Tutorial* tutorial = scene ? scene->FindObjectOfType<Tutorial>() : nullptr;
    if (!tutorial) return;
    const TextLabel* line = tutorial->upperText.Get();
    // Reported as true only while the button exists, is active and is enabled.
    const Button* finish = tutorial->FinishButton().Get();
    report["tutorial"] = {{"step", tutorial->tutorialStep},
                          {"text", line ? line->text : ""},
                          {"finishButton", finish && finish->IsActiveAndEnabled()}};
}

}  // namespace tiltyard::app
