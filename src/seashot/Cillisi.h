#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

class CameraMove;
class Fire;

// The sea figure's contact handler: what it touches decides the shot.
class Cillisi : public Cloneable<Cillisi, Behaviour> {
private:
    Ref<CameraMove> cameraMove;
    Ref<Fire> fire;
    bool inWater = false;

public:
    // How far below a touched object's origin the figure settles; objects it settles on have
    // their origin that far above their surface.
    static constexpr float kSettleDepth = 1.5f;

    void BeforeFirstFrame() override;
    void OnTriggerEnter(Collider& other) override;
    bool InWater() const { return inWater; }

    void Refs(RefVisitor& v) override { VisitRefs(v, cameraMove, fire); }

private:
    void Settle(SceneObject& target);
    void RotateAndPos(SceneObject& target);
};

}  // namespace tiltyard
