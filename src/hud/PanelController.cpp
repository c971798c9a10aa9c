/*
 * Makes one of three panels visible and hides the other two, then colours the tab buttons from the
 * panels' real active state rather than from the choice made.
 */
#include "hud/PanelController.h"

#include <utility>

namespace tiltyard {

void PanelController::PanelChose(SceneObject* panel_1, SceneObject* panel_2, SceneObject* panel_3) {
    // Read before the switching, so choosing the panel already open does not activate it again.
    const bool wasShown = panel_1 && panel_1->activeSelf();
    if (panel_2) panel_2->SetActive(false);
    if (panel_3) panel_3->SetActive(false);
    if (panel_1 && !wasShown) panel_1->SetActive(true);
    // Must come last, because the colours are taken from activeSelf().
    LightTabs();
}

void PanelController::LightTabs() {
    const std::pair<const ObjectRef*, const Ref<Button>*> tabs[] = {{&horsePanel, &horseTab}, {&speedPanel, &speedTab}, {&spearPanel, &spearTab}};
    for (const auto& [panel, tab] : tabs) {
        Button* button = tab->Get();
        if (!button) continue;
        const SceneObject* page = panel->Get();
        const bool shown = page && page->activeSelf();
        button->color = shown ? shownTabColor : tabColor;
        button->labelColor = shown ? shownTabLabel : tabLabel;
    }
}

}  // namespace tiltyard
