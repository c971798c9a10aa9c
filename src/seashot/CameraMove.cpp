/*
 * Measures the gap to the followed object once, then blends towards that gap from it on each fixed
 * step.
 */
#include "seashot/CameraMove.h"

#include "engine/Time.h"

namespace tiltyard {

void CameraMove::BeforeFirstFrame() {
    if (const SceneObject* followed = player.Get())
        offset = GetTransform().Position() - followed->transform().Position();
}

void CameraMove::FixedUpdate() {
    const SceneObject* followed = player.Get();
    if (!followed) return;
    Transform& self = GetTransform();
    // The offset is not measured again when player is repointed, as Cillisi does on a shark hit.
    self.SetPosition(Blend(self.Position(), followed->transform().Position() + offset, damping * FrameDelta()));
}

}  // namespace tiltyard
