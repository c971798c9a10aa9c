#include "effects/ScoresFly.h"

#include "engine/Settings.h"
#include "engine/Time.h"

namespace tiltyard {

void ScoresFly::OnEnable() {
    if (scoreText) scoreText->color = color;
    StartRoutine(Rise(kShowSeconds));
}

Routine ScoresFly::Rise(float duration) {
    float elapsed = 0;
    Transform& t = Object().transform();
    // With reduced motion the pop-up stands where it was handed out, for a shorter while.
    const bool still = ReducedMotion();
    if (still) duration *= 0.6f;
    while (elapsed < duration) {
        const float dt = FrameDelta();
        if (!still) t.SetPosition(t.Position() + Vec3::Up() * (kRiseSpeed * dt));
        elapsed += dt;
        co_await WaitForEndOfFrame();
    }
    Object().SetActive(false);
}

}  // namespace tiltyard
