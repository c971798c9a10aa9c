/*
 * Colours the label, lifts the object a little each frame, then switches it off once the time is
 * up.
 */
#include "effects/ScoresFly.h"

#include "engine/Time.h"

namespace tiltyard {

void ScoresFly::OnEnable() {
    if (scoreText) scoreText->color = color;
    StartRoutine(Rise(kShowSeconds));
}

Routine ScoresFly::Rise(float duration) {
    float elapsed = 0;
    Transform& t = Object().transform();
    while (elapsed < duration) {
        const float dt = FrameDelta();
        // Scaled by frame time: 0.02 s lifts it 0.1 units.
        t.SetPosition(t.Position() + Vec3::Up() * (kRiseSpeed * dt));
        elapsed += dt;
        co_await WaitForEndOfFrame();
    }
    Object().SetActive(false);
}

}  // namespace tiltyard
