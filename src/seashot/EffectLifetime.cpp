/*
 * Runs two clocks: one advances only while the effect plays and stops it, the other advances on
 * each update and destroys the object.
 */
#include "seashot/EffectLifetime.h"

#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/graphics/ParticleEffect.h"

namespace tiltyard {

void EffectLifetime::Update() {
    const float dt = FrameDelta();
    if (ParticleEffect* effect = Object().GetComponent<ParticleEffect>(); effect && effect->IsPlaying()) {
        played_ += dt;
        if (played_ >= playSeconds) {
            effect->Stop();
            // Starting from zero gives a replayed effect its full playSeconds again.
            played_ = 0;
        }
    }
    age_ += dt;
    if (removeSeconds > 0 && age_ >= removeSeconds) GetScene().Destroy(Object());
}

}  // namespace tiltyard
