/*
 * Measures the watched object's pace in LateUpdate from its position one frame earlier, which
 * BeforeFirstFrame seeds.
 */
#include "prototypes/MoveAnimation.h"

#include "core/Math.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {

void MoveAnimation::BeforeFirstFrame() {
    if (const SceneObject* o = moved.Get()) last_ = o->transform().Position();
}

void MoveAnimation::LateUpdate() {
    const SceneObject* o = moved.Get();
    Animator* a = animator.Get();
    if (!o || !a) return;
    const Vec3 now = o->transform().Position();
    const float dt = FrameDelta();
    // A frame without time (paused) keeps the last pace.
    if (dt > 0) a->SetFloat(parameter, Distance(now, last_) / dt);
    // Stored on zero-length frames too, so movement during them is left out of the next pace.
    last_ = now;
}

}  // namespace tiltyard
