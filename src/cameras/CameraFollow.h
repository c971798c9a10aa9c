#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"

namespace tiltyard {

// The arena camera: keeps its measured offset to the followed object and glides
// toward it after every frame's updates; it never turns.
class CameraFollow : public Cloneable<CameraFollow, Behaviour>, public Singleton<CameraFollow> {
public:
    ObjectRef player;

private:
    Vec3 target;
    Vec3 currentPosition;
    ObjectRef _transform;

public:
    float damping = 10;
    Vec3 offset;

private:
    Vec3 cashOffset;

public:
    void OnCreate() override;
    void BeforeFirstFrame() override;
    void LateUpdate() override;

    void CameraMoveToUp(float value);
    void ResetOffset();
    Vec3 CashOffset() const { return cashOffset; }

    void Refs(RefVisitor& v) override { VisitRefs(v, player, _transform); }

private:
    Routine MoveUp(float value);
};

}  // namespace tiltyard
