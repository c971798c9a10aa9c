/*
 * Adds a world-space +z step to the object's position, whichever way it is turned.
 */
#include "prototypes/FlyForward.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {

void FlyForward::FixedUpdate() {
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + Vec3::Forward() * (speed * FrameDelta()));
}

}  // namespace tiltyard
