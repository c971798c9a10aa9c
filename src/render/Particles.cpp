/*
 * Simulates short-lived particles on the CPU and turns the living ones into billboards. Update
 * first matches the listed emitters to their stored states by id and spawns new particles, then
 * ages and moves the particles of all states, drops the dead and rebuilds the billboard list.
 * Spawn draws its variation from the emitter's own random state, so the number and order of draws
 * decide how everything after them looks.
 */
#include "render/Particles.h"

#include <algorithm>
#include <cmath>

namespace tiltyard::render {
namespace {

struct KindTuning {
    float ratePerSecond;  // while playing
    int burst;            // when playing turns on
    float life, speed, gravity, startSize, endSize, spread;
};

// Gravity is subtracted from the upward speed, so the negative values make sparkles and smoke
// rise. A value outside the enum is treated as a sparkle.
const KindTuning& Tuning(ParticleKind kind) {
    static const KindTuning sparkle{45, 0, 0.55f, 1.6f, -1.0f, 0.16f, 0.02f, 1.0f};
    static const KindTuning splash{0, 36, 0.9f, 4.5f, 9.8f, 0.22f, 0.08f, 0.8f};
    static const KindTuning blood{0, 28, 0.8f, 3.5f, 9.8f, 0.18f, 0.1f, 1.0f};
    static const KindTuning smoke{10, 4, 2.2f, 0.6f, -0.5f, 0.5f, 1.6f, 0.4f};
    switch (kind) {
        case ParticleKind::Sparkle: return sparkle;
        case ParticleKind::Splash: return splash;
        case ParticleKind::Blood: return blood;
        case ParticleKind::Smoke: return smoke;
    }
    return sparkle;
}

// Advances the state and returns a value from 0 up to but not including 1. The top 24 bits fit a
// float exactly; using all 32 could round up to 1.
float NextUnit(std::uint32_t& state) {
    // xorshift32: small, fast and the same on every platform.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state >> 8) / 16777216.0f;
}

float NextSigned(std::uint32_t& state) { return NextUnit(state) * 2.0f - 1.0f; }

}  // namespace

void ParticleSystem::Reset() {
    states_.clear();
    billboards_.clear();
}

// A full emitter drops the new particle before any random number is drawn.
void ParticleSystem::Spawn(EmitterState& state, const ParticleEmitter& emitter) {
    if (state.particles.size() >= kMaxParticlesPerEmitter) return;
    const KindTuning& t = Tuning(emitter.kind);
    const float scale = emitter.scale > 0 && std::isfinite(emitter.scale) ? emitter.scale : 1.0f;
    Particle p;
    // Braces evaluate their items from left to right, which fixes the order of the random draws;
    // function arguments would not.
    const Vec3 jitter{NextSigned(state.random), NextSigned(state.random), NextSigned(state.random)};
    p.position = emitter.position + jitter * (0.15f * scale);
    Vec3 direction{NextSigned(state.random) * t.spread, 1.0f, NextSigned(state.random) * t.spread};
    p.velocity = direction * (t.speed * scale * (0.6f + 0.4f * NextUnit(state.random)));
    p.life = t.life * (0.7f + 0.6f * NextUnit(state.random));
    p.startSize = t.startSize * scale;
    p.endSize = t.endSize * scale;
    const float shade = 0.85f + 0.3f * NextUnit(state.random);
    p.colour = {std::min(emitter.colour.r * shade, 1.0f), std::min(emitter.colour.g * shade, 1.0f),
                std::min(emitter.colour.b * shade, 1.0f), emitter.colour.a};
    state.particles.push_back(p);
}

void ParticleSystem::Update(std::span<const ParticleEmitter> emitters, float deltaSeconds) {
    // The cap keeps a long pause from spawning a flood or throwing particles far in one step.
    float dt = std::isfinite(deltaSeconds) ? std::clamp(deltaSeconds, 0.0f, 0.1f) : 0.0f;
    for (auto& [id, state] : states_) state.listed = false;

    for (const ParticleEmitter& emitter : emitters) {
        if (!emitter.position.IsFinite()) continue;
        auto [it, inserted] = states_.try_emplace(emitter.id);
        EmitterState& state = it->second;
        if (inserted) state.random = emitter.id * 2654435761u + 0x9e3779b9u;
        // Xorshift never leaves zero, so a seed that wraps to zero has to be replaced.
        if (state.random == 0) state.random = 1;
        state.listed = true;
        state.kind = emitter.kind;
        const KindTuning& t = Tuning(emitter.kind);
        if (emitter.playing && !state.wasPlaying)
            for (int i = 0; i < t.burst; ++i) Spawn(state, emitter);
        if (emitter.playing) {
            // The fraction carries over: a sparkle at 45 per second with dt 0.1 owes 4.5, spawns 4
            // and keeps 0.5 for the next frame.
            state.emitDebt += t.ratePerSecond * dt;
            while (state.emitDebt >= 1.0f) {
                state.emitDebt -= 1.0f;
                Spawn(state, emitter);
            }
        } else {
            state.emitDebt = 0;
        }
        state.wasPlaying = emitter.playing;
    }

    billboards_.clear();
    for (auto it = states_.begin(); it != states_.end();) {
        EmitterState& state = it->second;
        const KindTuning& t = Tuning(state.kind);
        auto& ps = state.particles;
        for (Particle& p : ps) {
            p.age += dt;
            p.velocity.y -= t.gravity * dt;
            // Drag for smoke only. With dt at most 0.1 the factor stays at 0.92 or above, so it
            // cannot reverse the motion.
            p.velocity *= state.kind == ParticleKind::Smoke ? (1.0f - 0.8f * dt) : 1.0f;
            p.position += p.velocity * dt;
        }
        // Removing the dead before the billboards are built keeps age / life below 1, and so the
        // fade above zero.
        ps.erase(std::remove_if(ps.begin(), ps.end(), [](const Particle& p) { return p.age >= p.life; }), ps.end());
        // An emitter that is no longer listed lives on until its last particle dies. If its id
        // comes back after that, it starts again from its seed.
        if (ps.empty() && !state.listed) {
            it = states_.erase(it);
            continue;
        }
        for (const Particle& p : ps) {
            const float k = p.age / p.life;
            const float fade = state.kind == ParticleKind::Sparkle ? (1.0f - k) * (0.6f + 0.4f * std::sin(p.age * 40.0f))
                                                                   : (1.0f - k * k);
            billboards_.push_back({p.position, p.startSize + (p.endSize - p.startSize) * k, p.colour.WithAlpha(p.colour.a * fade)});
        }
        ++it;
    }
}

}  // namespace tiltyard::render
