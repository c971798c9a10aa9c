#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// Keeps a label holder's forward axis on the main camera.
class RotateToCamera : public Cloneable<RotateToCamera, Behaviour> {
public:
    ObjectRef cameraTransform;

    void OnCreate() override;
    void LateUpdate() override;
    bool OnlyPresents() const override { return true; }

    void Refs(RefVisitor& v) override { VisitRefs(v, cameraTransform); }
};

}  // namespace tiltyard
