/*
 * Follows the object tagged Player, turning to face it in each Update. Update moves the camera
 * from lastPosition, and LateUpdate then stores where it ended up for the next frame. Without a
 * target, neither position nor rotation is changed.
 */
#include "cameras/CameraController.h"

#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace tiltyard {

void CameraController::BeforeFirstFrame() {
    cameraTarget = GetScene().FindWithTag("Player");
    const SceneObject* followed = cameraTarget.Get();
    if (!followed) return;
    const Vec3 t = followed->transform().Position();
    lastPosition = {t.x, t.y + offsetHeight, t.z - offsetDistance};
    offset = lastPosition;
}

void CameraController::Update() {
    if (Input().KeyPressed(Key::F)) following = !following;
    // Q wins when both keys are held.
    rotate = Input().KeyHeld(Key::Q) ? -1.0f : (Input().KeyHeld(Key::E) ? 1.0f : 0.0f);

    const SceneObject* followed = cameraTarget.Get();
    if (!followed) return;
    const Vec3 t = followed->transform().Position();
    Transform& self = GetTransform();
    if (following) {
        offset = Quat::AxisAngle(Vec3::Up(), rotate * rotateSpeed) * offset;
        const Vec3 wanted = t + offset;
        self.SetPosition(Blend(lastPosition, wanted, smoothing * FrameDelta()));
    } else {
        // While parked, the camera holds its place but still turns towards the target below.
        self.SetPosition(lastPosition);
    }
    self.SetRotation(FacingRotation(t - self.Position(), self.Rotation()));
}

void CameraController::LateUpdate() { lastPosition = GetTransform().Position(); }

}  // namespace tiltyard
