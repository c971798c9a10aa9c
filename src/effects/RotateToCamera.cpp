#include "effects/RotateToCamera.h"

#include "engine/graphics/Camera.h"

namespace tiltyard {

namespace {
ObjectRef MainCameraObject() {
    Camera* camera = Camera::Main();
    return camera ? ObjectRef(&camera->Object()) : ObjectRef();
}
}  // namespace

void RotateToCamera::OnCreate() { cameraTransform = MainCameraObject(); }

void RotateToCamera::LateUpdate() {
    // A holder created before the camera finds it on its first late update.
    if (!cameraTransform) cameraTransform = MainCameraObject();
    const SceneObject* camera = cameraTransform.Get();
    if (!camera) return;
    Transform& t = Object().transform();
    t.SetRotation(FacingRotation(camera->transform().Position() - t.Position(), t.Rotation()));
}

}  // namespace tiltyard
