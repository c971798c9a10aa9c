/*
 * Checks how the particle system turns a list of emitters into billboards. Each Update receives
 * the full current list and a time step, and the system keeps state for each emitter between
 * calls, so the tests drive it frame by frame and look at the billboard and emitter counts. They
 * cover repeatable output, bursts against steady emission, dying out, the particle cap and
 * unusable input.
 */
#include "render/Particles.h"

#include <gtest/gtest.h>

namespace tiltyard::render {
namespace {

ParticleEmitter Emitter(std::uint32_t id, ParticleKind kind, bool playing) {
    ParticleEmitter e;
    e.id = id;
    e.kind = kind;
    e.playing = playing;
    e.position = {1, 2, 3};
    e.colour = {0.2f, 0.5f, 1.0f};
    return e;
}

TEST(Particles, SameEmittersAndDeltasGiveTheSameParticles) {
    // Two separate systems get the same input in step, so any dependence on shared random state or
    // the clock would make them differ.
    ParticleSystem a, b;
    const std::vector<ParticleEmitter> emitters = {Emitter(7, ParticleKind::Sparkle, true), Emitter(9, ParticleKind::Splash, true)};
    for (int frame = 0; frame < 30; ++frame) {
        a.Update(emitters, 1.0f / 60.0f);
        b.Update(emitters, 1.0f / 60.0f);
    }
    // Equal sizes are required first, because the loop uses one index for both lists.
    ASSERT_EQ(a.Billboards().size(), b.Billboards().size());
    ASSERT_FALSE(a.Billboards().empty());
    for (size_t i = 0; i < a.Billboards().size(); ++i) {
        EXPECT_EQ(a.Billboards()[i].position, b.Billboards()[i].position);
        EXPECT_EQ(a.Billboards()[i].colour, b.Billboards()[i].colour);
    }
}

// bursts tells whether the kind releases particles at the moment it starts, before any time has
// passed.
struct KindCase {
    ParticleKind kind;
    bool bursts;
};

// The enum value indexes the table, so the names must follow the order of ParticleKind.
std::string KindName(ParticleKind kind) {
    static const char* const names[] = {"Sparkle", "Splash", "Blood", "Smoke"};
    return names[static_cast<int>(kind)];
}

void PrintTo(const KindCase& c, std::ostream* os) { *os << KindName(c.kind); }

class ParticleKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(ParticleKindTest, PlayingEmitsAndStoppedEmittersDieOut) {
    ParticleSystem system;
    std::vector<ParticleEmitter> emitters = {Emitter(1, GetParam().kind, true)};
    // With a step of zero, steady emission has no time to add anything, so particles present now
    // can only come from a burst.
    system.Update(emitters, 0.0f);
    EXPECT_EQ(!system.Billboards().empty(), GetParam().bursts);
    for (int frame = 0; frame < 20; ++frame) system.Update(emitters, 1.0f / 60.0f);
    EXPECT_FALSE(system.Billboards().empty());
    emitters[0].playing = false;
    // Five seconds of frames, enough for the particles already in flight to reach the end of their
    // lives.
    for (int frame = 0; frame < 300; ++frame) system.Update(emitters, 1.0f / 60.0f);
    EXPECT_TRUE(system.Billboards().empty());
    EXPECT_EQ(system.EmitterCount(), 1u);  // still listed: its state is kept
    // Leaving an emitter out of the list is what drops its state; being stopped is not enough.
    system.Update({}, 1.0f / 60.0f);
    EXPECT_EQ(system.EmitterCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ParticleKindTest,
                         testing::Values(KindCase{ParticleKind::Sparkle, false}, KindCase{ParticleKind::Splash, true},
                                         KindCase{ParticleKind::Blood, true}, KindCase{ParticleKind::Smoke, true}),
                         [](const testing::TestParamInfo<KindCase>& info) { return KindName(info.param.kind); });

TEST(Particles, BurstsOnlyWhenPlayingTurnsOn) {
    ParticleSystem system;
    std::vector<ParticleEmitter> emitters = {Emitter(3, ParticleKind::Blood, true)};
    system.Update(emitters, 0.0f);
    const size_t afterBurst = system.Billboards().size();
    // The zero steps keep particles from ageing, so the counts change only through bursts. A
    // second update with playing still on must add none.
    system.Update(emitters, 0.0f);
    EXPECT_EQ(system.Billboards().size(), afterBurst);
    emitters[0].playing = false;
    // The system sees the switch only if an update runs while playing is off; without this call
    // the emitter would seem to have played throughout.
    system.Update(emitters, 0.0f);
    emitters[0].playing = true;
    system.Update(emitters, 0.0f);
    EXPECT_EQ(system.Billboards().size(), afterBurst * 2);
}

TEST(Particles, ParticleCountIsCappedAndBadInputIgnored) {
    ParticleSystem system;
    std::vector<ParticleEmitter> emitters = {Emitter(5, ParticleKind::Sparkle, true), Emitter(6, ParticleKind::Smoke, true)};
    // A position holding NaN makes this emitter unusable, so only the other one is counted at the
    // end.
    emitters[1].position = {NAN, 0, 0};
    // A hundred seconds of emission in coarse steps gives the count every chance to pass the cap.
    for (int frame = 0; frame < 1000; ++frame) system.Update(emitters, 0.1f);
    // An infinite and a negative step must leave the count within the cap and the valid emitter in
    // place.
    system.Update(emitters, INFINITY);
    system.Update(emitters, -3.0f);
    EXPECT_LE(system.Billboards().size(), ParticleSystem::kMaxParticlesPerEmitter);
    EXPECT_EQ(system.EmitterCount(), 1u);
}

}  // namespace
}  // namespace tiltyard::render
