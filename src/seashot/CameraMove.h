#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// The sea camera: glides after the followed object at the offset it starts with; never turns.
class CameraMove : public Cloneable<CameraMove, Behaviour> {
public:
    ObjectRef player;
    float damping = 10;
    Vec3 offset;

    void BeforeFirstFrame() override;
    void FixedUpdate() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, player); }
};

}  // namespace tiltyard
