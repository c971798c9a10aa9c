/*
 * Glides a camera towards the followed object plus an offset measured before the first frame.
 * MoveUp raises that offset over several frames, and LateUpdate turns the change into movement;
 * ResetOffset puts the measured value back.
 */
#include "cameras/CameraFollow.h"

#include "engine/Time.h"

namespace tiltyard {

void CameraFollow::OnCreate() {
    SetInstance(this);
    _transform = &Object();
}

void CameraFollow::BeforeFirstFrame() {
    SceneObject* followed = player.Get();
    SceneObject* self = _transform.Get();
    if (!followed || !self) return;
    offset = self->transform().Position() - followed->transform().Position();
    cashOffset = offset;
}

void CameraFollow::LateUpdate() {
    SceneObject* followed = player.Get();
    SceneObject* self = _transform.Get();
    if (!followed || !self) return;
    target = followed->transform().Position() + offset;
    currentPosition = Blend(self->transform().Position(), target, damping * FrameDelta());
    self->transform().SetPosition(currentPosition);
}

void CameraFollow::CameraMoveToUp(float value) { StartRoutine(MoveUp(value)); }

void CameraFollow::ResetOffset() { offset = cashOffset; }

Routine CameraFollow::MoveUp(float value) {
    float counter = 0;
    // Climbs 3 units per second, so a value of 3 takes about one second. The test comes before the
    // step, so the rise ends slightly above the value.
    while (counter <= value) {
        const float rise = 3 * FrameDelta();
        offset += Vec3::Up() * rise;
        counter += rise;
        co_await WaitForEndOfFrame();
    }
}

}  // namespace tiltyard
