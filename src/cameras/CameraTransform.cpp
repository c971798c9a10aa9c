/*
 * Keeps the camera at a remembered offset from the followed object and, on request, flies it to
 * the other of two viewpoints. FixedUpdate does the following and SwitchTarget the flight; both
 * write the same transform, so `move` is cleared during a flight to keep the follow step out.
 */
#include "cameras/CameraTransform.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {
namespace {
// Close enough to a side to snap onto it.
constexpr float kArrivalDistance = 0.15f;
// Shares of the remaining way per second: at 60 frames a second each frame covers 2/60, about 3%,
// of what is left, so a flight slows towards its end and needs an arrival distance to finish.
constexpr float kFlightGlide = 2, kFlightTurn = 3;
}  // namespace

void CameraTransform::BeforeFirstFrame() {
    if (const SceneObject* followed = player.Get()) offset = GetTransform().Position() - followed->transform().Position();
    if (const SceneObject* side = targetPlayerSide.Get()) {
        targetPosition = side->transform().Position();
        targetRotation = side->transform().Rotation();
    }
}

void CameraTransform::FixedUpdate() {
    if (!move) return;
    const SceneObject* followed = player.Get();
    if (!followed) return;
    Transform& self = GetTransform();
    self.SetPosition(Blend(self.Position(), followed->transform().Position() + offset, damping * FrameDelta()));
}

void CameraTransform::NewTarget(const SceneObject* _player) {
    player = _player;
    // A null player keeps the old offset, and FixedUpdate then leaves the camera where it is.
    if (_player) offset = GetTransform().Position() - _player->transform().Position();
}

void CameraTransform::Swith() {
    const SceneObject* enemySide = targetEnemySide.Get();
    const SceneObject* playerSide = targetPlayerSide.Get();
    if (!enemySide || !playerSide) return;
    // The memory starts on the player's side, so the first call picks the enemy's and later calls
    // alternate.
    const SceneObject* side =
        PositionsEqual(targetPosition, enemySide->transform().Position()) ? playerSide : enemySide;
    targetPosition = side->transform().Position();
    targetRotation = side->transform().Rotation();
    StartRoutine(SwitchTarget(targetPosition, targetRotation));
}

Routine CameraTransform::SwitchTarget(Vec3 _targetPosition, Quat _targetRotation) {
    // One flight at a time; a second request only flips the side memory.
    if (!move) co_return;
    move = false;
    Transform& self = GetTransform();
    while (Distance(self.Position(), _targetPosition) >= kArrivalDistance) {
        self.SetPosition(Blend(self.Position(), _targetPosition, kFlightGlide * FrameDelta()));
        self.SetRotation(SphericalBlend(self.Rotation(), _targetRotation, kFlightTurn * FrameDelta()));
        co_await WaitForEndOfFrame();
    }
    if (const SceneObject* followed = player.Get()) offset = self.Position() - followed->transform().Position();
    self.SetPositionAndRotation(_targetPosition, _targetRotation);
    move = true;
    LogLine("Switch Camera Side Ends");
}

}  // namespace tiltyard
