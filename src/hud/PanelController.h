#pragma once
#include "core/Rgba.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace tiltyard {

// A menu of three tab panels; exactly one is shown.
class PanelController : public Cloneable<PanelController, Behaviour> {
public:
    ObjectRef horsePanel;
    ObjectRef speedPanel;
    ObjectRef spearPanel;
    // The tab buttons of the three panels, in the same order: the shown panel's tab is lit.
    Ref<Button> horseTab;
    Ref<Button> speedTab;
    Ref<Button> spearTab;
    Rgba shownTabColor{0.98f, 0.75f, 0.2f, 1};
    Rgba shownTabLabel{0.16f, 0.1f, 0.04f, 1};
    Rgba tabColor{0.16f, 0.36f, 0.75f, 1};
    Rgba tabLabel = Rgba::White();

    void BeforeFirstFrame() override { ChoseHorse(); }

    void PanelChose(SceneObject* panel_1, SceneObject* panel_2, SceneObject* panel_3);
    void ChoseHorse() { PanelChose(horsePanel.Get(), speedPanel.Get(), spearPanel.Get()); }
    void ChoseSpeed() { PanelChose(speedPanel.Get(), horsePanel.Get(), spearPanel.Get()); }
    void ChoseSpear() { PanelChose(spearPanel.Get(), horsePanel.Get(), speedPanel.Get()); }

    void Refs(RefVisitor& v) override { VisitRefs(v, horsePanel, speedPanel, spearPanel, horseTab, speedTab, spearTab); }

private:
    void LightTabs();
};

}  // namespace tiltyard
