#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// A damped follow camera that can fly over to one of two fixed viewpoints and follow from
// there.
class CameraTransform : public Cloneable<CameraTransform, Behaviour> {
public:
    ObjectRef player;

private:
    Vec3 targetPosition;
    Quat targetRotation;

public:
    float damping = 4;

private:
    Vec3 offset;

public:
    ObjectRef targetPlayerSide;
    ObjectRef targetEnemySide;

private:
    bool move = true;

public:
    void BeforeFirstFrame() override;
    void FixedUpdate() override;

    void NewTarget(const SceneObject* _player);
    void Swith();

    bool Following() const { return move; }
    Vec3 Offset() const { return offset; }

    void Refs(RefVisitor& v) override { VisitRefs(v, player, targetPlayerSide, targetEnemySide); }

private:
    Routine SwitchTarget(Vec3 _targetPosition, Quat _targetRotation);
};

}  // namespace tiltyard
