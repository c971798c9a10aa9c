#include "hud/PanelController.h"

namespace tiltyard {

void PanelController::PanelChose(SceneObject* panel_1, SceneObject* panel_2, SceneObject* panel_3) {
    const bool wasShown = panel_1 && panel_1->activeSelf();
    if (panel_2) panel_2->SetActive(false);
    if (panel_3) panel_3->SetActive(false);
    if (panel_1 && !wasShown) panel_1->SetActive(true);
}

}  // namespace tiltyard
