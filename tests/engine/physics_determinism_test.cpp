/*
 * Plays the same crowded ragdoll scene twice from scratch and requires the two results to match
 * bit for bit. BuildArena fills a scene with props and four riders, whose contact callbacks count
 * hits in a shared Arena and alter the scene while it runs. RunArena drives that scene through a
 * Runtime for a set number of frames, then reduces the final placements to one hash. The test
 * compares the hash and the hit count of both runs, so a difference in a single float bit of an
 * object's placement is meant to show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Time.h"
#include "physics_fixture.h"
#include "physics_ragdoll.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {

// Rides back and forth along a line through the arena's middle, facing where it goes.
class Shuttle : public Cloneable<Shuttle, Behaviour> {
public:
    Vec3 direction = Vec3::Right();
    float reach = 5, speed = 1, phase = 0;

    // Position follows sin(time * speed + phase) and the facing follows the sign of the matching
    // cosine, which is the direction of travel while speed is positive. At phase 0 the rider
    // starts in the middle, moves towards +direction, and turns round when the sine peaks at
    // reach.
    void FixedUpdate() override {
        time_ += FrameDelta();
        const float s = std::sin(time_ * speed + phase);
        const float heading = std::cos(time_ * speed + phase) >= 0 ? 1.0f : -1.0f;
        Object().transform().SetPositionAndRotation(direction * (reach * s), FacingRotation(direction * heading));
    }

private:
    float time_ = 0;
};

struct Arena {
    std::vector<Ragdoll> dolls;
    int knockOuts = 0;
};

// Four riders with ragdolls, lances and hit volumes crossing through a field of trigger props;
// a lance entering another rider's hit volume throws that rider's ragdoll off.
void BuildArena(Scene& scene, Arena& arena) {
    SceneObject& floor = scene.CreateObject("Floor");
    floor.transform().SetLocalPosition({0, -0.5f, 0});
    floor.AddComponent<Collider>().size = {40, 1, 40};
    for (int i = 0; i < 36; ++i) {
        SceneObject& prop = scene.CreateObject("Prop");
        prop.tag = "Destruct";
        // Six columns by six rows, 1.6 apart: prop 0 stands at (-4, -4) and prop 35 at (4, 4),
        // since 5 * 1.6 - 4 = 4.
        prop.transform().SetLocalPosition({static_cast<float>(i % 6) * 1.6f - 4, 0.3f, static_cast<float>(i / 6) * 1.6f - 4});
        Collider& box = prop.AddComponent<Collider>();
        box.size = {0.5f, 0.6f, 0.5f};
        box.SetTrigger(true);
    }
    // The hit callbacks below keep references to elements of this vector, so it must not
    // reallocate while riders are added. The reserved count has to cover the number of riders in
    // the loop.
    arena.dolls.reserve(4);
    for (int i = 0; i < 4; ++i) {
        SceneObject& mount = scene.CreateObject("Mount");
        Shuttle& shuttle = mount.AddComponent<Shuttle>();
        // Steps of 45 degrees in radians, giving four different lines that cross at the arena's
        // middle.
        const float angle = static_cast<float>(i) * 0.785398f;
        shuttle.direction = {std::cos(angle), 0, std::sin(angle)};
        shuttle.speed = 1.1f + 0.2f * static_cast<float>(i);
        shuttle.phase = static_cast<float>(i) * 1.3f;
        Collider& mountTrigger = mount.AddComponent<Collider>();
        mountTrigger.size = {0.8f, 1, 1.4f};
        mountTrigger.center = {0, 0.5f, 0};
        mountTrigger.SetTrigger(true);
        ContactRecorder& smash = mount.AddComponent<ContactRecorder>();
        smash.react = [](Collider& other, bool enter) {
            if (enter && other.Object().tag == "Destruct") other.Object().SetActive(false);
        };

        arena.dolls.push_back(BuildRagdoll(scene, &mount, {0, 0.5f, 0}, true));
        Ragdoll& doll = arena.dolls.back();
        doll.SetTriggers(true);
        SceneObject& lance = scene.CreateObject("Lance", doll.bones[0]);
        lance.tag = "Weapon";
        lance.transform().SetLocalPosition({0.3f, 0.3f, 1.2f});
        Collider& tip = lance.AddComponent<Collider>();
        tip.size = {0.1f, 0.1f, 2};
        tip.SetTrigger(true);
        lance.AddComponent<Rigidbody>().SetKinematic(true);

        SceneObject& hit = scene.CreateObject("Hit", &mount);
        hit.transform().SetLocalPosition({0, 1.5f, 0});
        Collider& volume = hit.AddComponent<Collider>();
        volume.size = {0.8f, 1.6f, 0.8f};
        volume.SetTrigger(true);
        ContactRecorder& knock = hit.AddComponent<ContactRecorder>();
        // The captured references outlive this function because they name scene objects and
        // elements of arena, not the local reference variables. The rider's own lance is passed
        // over, as it travels with the rider and would otherwise knock him off.
        knock.react = [&arena, &doll, &volume, &lance](Collider& other, bool enter) {
            if (!enter || other.Object().tag != "Weapon" || &other.Object() == &lance) return;
            ++arena.knockOuts;
            // With the volume off, a rider already thrown is not counted again by a later lance.
            volume.SetEnabled(false);
            doll.SetTriggers(false);
            doll.SetKinematic(false);
            doll.root->transform().SetParent(nullptr);
            const Vec3 from = other.Object().transform().Position();
            for (Rigidbody* b : doll.bodies) b->AddExplosionForce(60, from, 5, 1, ForceMode::Impulse);
            // The tag is no longer "Weapon", so the lance of a thrown rider cannot knock out
            // others.
            lance.tag = "Hit";
        };
    }
}

// Feeds position and rotation through an xor and multiply for each byte, low byte first. Raw float
// bits are used, so even 0.0 and -0.0 give different hashes, and the order of the scene's objects
// matters too.
std::uint64_t HashOfPlacements(const Scene& scene) {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };
    for (const auto& o : scene.Objects()) {
        const Vec3 p = o->transform().Position();
        const Quat q = o->transform().Rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(v);
    }
    return hash;
}

struct Outcome {
    std::uint64_t hash;
    int knockOuts;
};

Outcome RunArena(float seconds) {
    // Declared before the runtime so that it is destroyed after it: the scene's callbacks refer to
    // this arena.
    Arena arena;
    Runtime runtime;
    runtime.RegisterScene(0, "Arena", [&arena](Scene& s) { BuildArena(s, arena); });
    runtime.LoadSceneNow(0);
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) runtime.Frame(1.0f / 60);
    return {HashOfPlacements(*runtime.ActiveScene()), arena.knockOuts};
}

TEST(PhysicsDeterminism, SameSceneGivesBitIdenticalPlacements) {
    const Outcome first = RunArena(4);
    const Outcome second = RunArena(4);
    EXPECT_GT(first.knockOuts, 0);
    EXPECT_EQ(first.knockOuts, second.knockOuts);
    EXPECT_EQ(first.hash, second.hash);
}

}  // namespace
