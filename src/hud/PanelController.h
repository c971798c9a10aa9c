#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// A menu of three tab panels; exactly one is shown.
class PanelController : public Cloneable<PanelController, Behaviour> {
public:
    ObjectRef horsePanel;
    ObjectRef speedPanel;
    ObjectRef spearPanel;

    void BeforeFirstFrame() override { ChoseHorse(); }

    void PanelChose(SceneObject* panel_1, SceneObject* panel_2, SceneObject* panel_3);
    void ChoseHorse() { PanelChose(horsePanel.Get(), speedPanel.Get(), spearPanel.Get()); }
    void ChoseSpeed() { PanelChose(speedPanel.Get(), horsePanel.Get(), spearPanel.Get()); }
    void ChoseSpear() { PanelChose(spearPanel.Get(), horsePanel.Get(), speedPanel.Get()); }

    void Refs(RefVisitor& v) override { VisitRefs(v, horsePanel, speedPanel, spearPanel); }
};

}  // namespace tiltyard
