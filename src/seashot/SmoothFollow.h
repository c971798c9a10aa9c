#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// A chase camera that hangs behind (or in front of) its target in the target's own frame.
class SmoothFollow : public Cloneable<SmoothFollow, Behaviour> {
public:
    ObjectRef target;
    float distance = 3;
    float height = 3;
    float damping = 5;
    bool smoothRotation = true;
    bool followBehind = true;
    float rotationDamping = 10;

    void FixedUpdate() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, target); }
};

}  // namespace tiltyard
