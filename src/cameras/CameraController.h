#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// A keyboard follow camera: F parks or resumes following, Q and E swing it around the target.
class CameraController : public Cloneable<CameraController, Behaviour> {
private:
    ObjectRef cameraTarget;

public:
    float rotateSpeed = 0;  // degrees per frame

private:
    float rotate = 0;

public:
    float offsetDistance = 0;
    float offsetHeight = 0;
    float smoothing = 0;

private:
    Vec3 offset;
    bool following = true;
    Vec3 lastPosition;

public:
    void BeforeFirstFrame() override;
    void Update() override;
    void LateUpdate() override;

    bool Following() const { return following; }
    Vec3 Offset() const { return offset; }

    void Refs(RefVisitor& v) override { VisitRefs(v, cameraTarget); }
};

}  // namespace tiltyard
