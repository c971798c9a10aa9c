#pragma once
// CPU-simulated particles for the draw list's emitters. State is kept per emitter id between
// frames; each emitter's random numbers come from its own generator seeded by its id, so the
// same emitters and frame deltas always give the same particles.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "render/DrawList.h"

namespace tiltyard::render {

struct ParticleBillboard {
    Vec3 position;
    float size = 0;  // world diameter
    Rgba colour;
};

class ParticleSystem {
public:
    void Update(std::span<const ParticleEmitter> emitters, float deltaSeconds);
    const std::vector<ParticleBillboard>& Billboards() const { return billboards_; }
    std::size_t EmitterCount() const { return states_.size(); }
    void Reset();

    static constexpr std::size_t kMaxParticlesPerEmitter = 256;

private:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1, startSize = 0.1f, endSize = 0.1f;
        Rgba colour;
    };
    struct EmitterState {
        ParticleKind kind = ParticleKind::Sparkle;
        bool wasPlaying = false;
        bool listed = false;
        float emitDebt = 0;
        std::uint32_t random = 1;
        std::vector<Particle> particles;
    };
    void Spawn(EmitterState& state, const ParticleEmitter& emitter);

    std::map<std::uint32_t, EmitterState> states_;
    std::vector<ParticleBillboard> billboards_;
};

}  // namespace tiltyard::render
