/*
 * Keeps one generator state that each draw advances, so a result depends on the seed and on the
 * draws made before it.
 */
#include "core/Random.h"

namespace tiltyard {
namespace {
// splitmix64 seeded xoshiro256**: fast, good quality, identical on every platform.
Random::State shared;
std::uint64_t (&state)[4] = shared.s;
std::uint64_t& lastSeed = shared.lastSeed;

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Seeds during static initialisation: from an all-zero state Next would return 0 for ever.
struct Seeder {
    Seeder() { Random::Seed(1); }
} seeder;
}  // namespace

void Random::Seed(std::uint64_t seed) {
    lastSeed = seed;
    // SplitMix advances `seed` itself, so lastSeed is stored first and the four words differ.
    for (auto& s : state) s = SplitMix(seed);
}

std::uint64_t Random::LastSeed() { return lastSeed; }

Random::State& Random::Shared() { return shared; }

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(state[1] * 5, 7) * 9;
    const std::uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 45);
    return result;
}

int RandomInt(int lo, int hi) {
    // Returns without drawing, so the sequence stays where it was.
    if (hi <= lo) return lo;
    // Widened first, as hi - lo can overflow int. For (-2, 3) the span is 5, and remainders 0 to 4
    // give -2 to 2.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<std::int64_t>(Random::Next() % span));
}

float RandomFloat(float lo, float hi) {
    // 24 random bits over 2^24 - 1 steps, so both ends can come up.
    const float unit = static_cast<float>(Random::Next() >> 40) / static_cast<float>((1u << 24) - 1);
    return lo + (hi - lo) * unit;
}

}  // namespace tiltyard
