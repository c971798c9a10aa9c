/*
 * Adds a small turn about local z on each fixed step while rotate is set, renormalising against
 * rounding drift.
 */
#include "seashot/SkyRotate.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {

void SkyRotate::FixedUpdate() {
    if (!rotate) return;
    Transform& t = GetTransform();
    t.SetLocalRotation((t.LocalRotation() * Quat::AxisAngle(Vec3::Forward(), rotateSpeed * FrameDelta())).Normalized());
}

}  // namespace tiltyard
