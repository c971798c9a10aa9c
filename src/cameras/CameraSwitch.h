#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// Tab shows the next camera of a list, Enter repeats the shown rig's own request: a camera
// with two sides flies over to its other side, an orbit rig takes the next of `targets`.
// Arriving on a camera with Tab makes that request too.
class CameraSwitch : public Cloneable<CameraSwitch, Behaviour> {
public:
    std::vector<Ref<Camera>> views;
    std::vector<std::string> viewNames;
    std::vector<ObjectRef> targets;
    Ref<TextLabel> label;
    int current = 0;

    void BeforeFirstFrame() override;
    void Update() override;

    void Next();
    void Act();
    std::string ViewName() const;

    void Refs(RefVisitor& v) override { VisitRefs(v, views, targets, label); }

private:
    void Show();
    void Label();
};

}  // namespace tiltyard
