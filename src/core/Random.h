#pragma once
#include <cstdint>

namespace tiltyard {

// The one random source of the game, seedable so a run is reproducible from its seed.
class Random {
public:
    static void Seed(std::uint64_t seed);
    // The seed given last: what a recording must store to play the run again.
    static std::uint64_t LastSeed();
    static std::uint64_t Next();

    // The source's whole state, so a run context can keep one of its own.
    struct State {
        std::uint64_t s[4] = {};
        std::uint64_t lastSeed = 1;
    };
    static State& Shared();
};

// Uniform integer in [lo, hi); hi <= lo gives lo.
int RandomInt(int lo, int hi);
// Uniform float in [lo, hi], both ends included.
float RandomFloat(float lo, float hi);

}  // namespace tiltyard
