#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

enum class ParticleKind { Sparkle, Splash, Blood, Smoke, Burst };

// A particle emitter: the renderer simulates the particles, the game only plays and stops it.
class ParticleEffect : public Cloneable<ParticleEffect> {
public:
    ParticleKind kind = ParticleKind::Sparkle;
    Rgba startColor = Rgba::White();
    bool playOnCreate = false;
    float rate = 30;  // particles per second while playing

    void Play() { playing_ = true; ++playCount_; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    int PlayCount() const { return playCount_; }

protected:
    void OnAttached() override { playing_ = playOnCreate; }

private:
    bool playing_ = false;
    int playCount_ = 0;
};

}  // namespace tiltyard
