// One physics step of the arena's load: ten riders, each on a kinematic mount body with a mount
// trigger and a hit volume, carrying a ten-body jointed kinematic ragdoll and a lance trigger,
// all moving every step; 200 static trigger props and a fence of four solid sides.
// Reports the median step, and Bullet's own stepSimulation against this layer's share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../tests/engine/physics_ragdoll.h"
#include "allocation_counter.h"
#include "engine/Behaviour.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace tiltyard;

namespace {

// Move() and the physics step both use this length, so poses advance at the pace the world is
// stepped.
constexpr float kStep = 0.02f;
constexpr int kRiders = 10;
constexpr int kProps = 200;
// Distance from the centre to the fence's inner faces: the sides are 1 thick and centred at 20.5.
constexpr float kHalfArena = 20;

// Counts what it hears, so deliveries reach a behaviour as in the game.
class ContactCounter : public Cloneable<ContactCounter, Behaviour> {
public:
    int enters = 0, leaves = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++leaves; }
};

// The size is the full extent, not the half, and the centre is an offset from the object's own
// origin.
Collider& AddBox(SceneObject& o, Vec3 size, Vec3 centre, bool trigger) {
    Collider& c = o.AddComponent<Collider>();
    c.size = size;
    c.center = centre;
    c.SetTrigger(trigger);
    return c;
}

// The pointers lead into the scene that ArenaLoad holds, so a rig is of use only as long as that
// scene lives. Speed is in radians per second and phase in radians.
struct RiderRig {
    SceneObject* mount = nullptr;
    test::Ragdoll doll;
    float radius = 0, speed = 0, phase = 0;
};

struct ArenaLoad {
    Scene scene{"PhysicsBench", 0};
    std::vector<RiderRig> riders;
    float time = 0;

    ArenaLoad() {
        SceneObject& ground = scene.CreateObject("Ground");
        // The box is 1 high and centred half a unit down, which puts its top at y = 0, where props
        // and fence stand.
        ground.transform().SetLocalPosition({0, -0.5f, 0});
        AddBox(ground, {2 * kHalfArena + 4, 1, 2 * kHalfArena + 4}, {}, false);
        for (int side = 0; side < 4; ++side) {
            SceneObject& fence = scene.CreateObject("Fence");
            const float sign = side % 2 == 0 ? 1.0f : -1.0f;
            // Sides 0 and 1 run along x at z = 20.5 and -20.5; sides 2 and 3 run along z at x =
            // 20.5 and -20.5. Each is 42 long, reaching the outer faces of its neighbours at 21,
            // so the corners are closed.
            const bool alongX = side < 2;
            fence.transform().SetLocalPosition(alongX ? Vec3{0, 0, sign * (kHalfArena + 0.5f)} : Vec3{sign * (kHalfArena + 0.5f), 0, 0});
            AddBox(fence, alongX ? Vec3{2 * kHalfArena + 2, 3, 1} : Vec3{1, 3, 2 * kHalfArena + 2}, {0, 1.5f, 0}, false);
        }
        // Props on a jittered grid filling the arena; riders' paths run through them.
        for (int i = 0; i < kProps; ++i) {
            SceneObject& prop = scene.CreateObject("Prop");
            prop.tag = "Destruct";
            // Fifteen to a row: prop 199 lands in column 4 of row 13, at x = -7.8 and z = 16.8
            // before the jitter.
            const float col = static_cast<float>(i % 15), row = static_cast<float>(i / 15);
            // Derived from the index instead of a random generator, so the layout repeats from run
            // to run. At up to 0.6 either way, grid neighbours 2.6 apart stay at least 1.4 apart,
            // more than a prop's diagonal of about 0.99, so props do not overlap.
            const float jitter = std::sin(static_cast<float>(i) * 12.9898f) * 0.6f;
            prop.transform().SetLocalPosition({col * 2.6f - 18.2f + jitter, 0, row * 2.6f - 17 - jitter});
            prop.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Up(), static_cast<float>(i * 37 % 180)));
            AddBox(prop, {0.7f, 0.9f, 0.7f}, {0, 0.45f, 0}, true);
        }
        riders.reserve(kRiders);
        for (int i = 0; i < kRiders; ++i) {
            RiderRig r;
            r.mount = &scene.CreateObject("Rider");
            r.mount->tag = "Enemy";
            // The volumes below are children of this object, so Move() only has to place the mount
            // to carry them along.
            r.mount->AddComponent<Rigidbody>().SetKinematic(true);
            SceneObject& volume = scene.CreateObject("MountVolume", r.mount);
            AddBox(volume, {1.4f, 1.3f, 1.9f}, {0, 0.35f, 0}, true);
            volume.AddComponent<ContactCounter>();
            SceneObject& hit = scene.CreateObject("HitVolume", r.mount);
            AddBox(hit, {1.5f, 2.6f, 2.0f}, {0, 0.8f, 0}, true);
            hit.AddComponent<ContactCounter>();
            r.doll = test::BuildRagdoll(scene, r.mount, {0, 0.7f, 0}, true);
            SceneObject& lance = scene.CreateObject("Lance", r.doll.bones[5]);  // the right forearm
            lance.tag = "Weapon";
            lance.transform().SetLocalPosition({0.2f, 0, 1.2f});
            // A body of its own, although it hangs from the forearm and follows its pose.
            lance.AddComponent<Rigidbody>().SetKinematic(true);
            AddBox(lance, {0.12f, 0.12f, 3}, {}, true);
            // Radii run from 4 to 16.6, inside the fence. Dividing 7 by the radius gives all
            // riders the same ground speed, 7 units a second or 0.14 a step.
            r.radius = 4 + 1.4f * static_cast<float>(i);
            r.speed = 7 / r.radius;
            r.phase = static_cast<float>(i) * 2.4f;
            riders.push_back(r);
        }
        scene.Activate();
        // Until this call the mounts all stand at the origin; it spreads them over their circles
        // before the first step.
        Move();
    }

    // Every rider rides its circle, turning as it goes, its arms swinging as an animation would.
    void Move() {
        time += kStep;
        for (std::size_t i = 0; i < riders.size(); ++i) {
            RiderRig& r = riders[i];
            // Neighbouring riders go round in opposite directions. Their circles are 1.4 apart and
            // the hit volumes 1.5 wide, so they overlap in passing and keep trigger contacts
            // coming and going.
            const float a = r.phase + time * r.speed * (i % 2 == 0 ? 1.0f : -1.0f);
            r.mount->transform().SetPositionAndRotation({r.radius * std::cos(a), 0, r.radius * std::sin(a)},
                                                        Quat::AxisAngle(Vec3::Up(), -a * 57.29578f));
            const float swing = 25 * std::sin(time * 6 + r.phase);
            r.doll.bones[2]->transform().SetLocalRotation(Quat::AxisAngle(Vec3::Right(), swing));
            r.doll.bones[3]->transform().SetLocalRotation(Quat::AxisAngle(Vec3::Right(), -swing));
        }
    }
};

// Reorders the samples in place, without a full sort, so their step order is lost afterwards. With
// an even count it takes the upper of the two middle values: the third smallest of four.
double Median(std::vector<double>& samples) {
    if (samples.empty()) return 0;
    auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

void BM_PhysicsArenaStep(benchmark::State& state) {
    ArenaLoad arena;
    PhysicsWorld& physics = arena.scene.Physics();
    for (int i = 0; i < 200; ++i) {  // warm up: pairs found, buffers grown
        arena.Move();
        physics.Step(kStep);
    }
    std::vector<double> total, bullet, layer, sync, contacts, delivery;
    // Room for about a million samples each, so that up to that many steps no vector has to grow
    // inside the timed loop.
    for (auto* v : {&total, &bullet, &layer, &sync, &contacts, &delivery}) v->reserve(1 << 20);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // Moving the riders is left out of the benchmark's own time. The medians below rest on the
        // timings the physics world reports for its step.
        state.PauseTiming();
        arena.Move();
        state.ResumeTiming();
        // The count is read right around the step, so allocations made by Move() or by the sample
        // vectors do not enter it.
        const auto before = bench::AllocationCount();
        physics.Step(kStep);
        allocations += bench::AllocationCount() - before;
        const PhysicsWorld::StepTimings& t = physics.LastStepTimings();
        bullet.push_back(t.bulletMicros);
        layer.push_back(t.layerMicros);
        sync.push_back(t.syncMicros);
        contacts.push_back(t.contactMicros);
        delivery.push_back(t.deliveryMicros);
        // Summed step by step, so the median of the total need not equal the sum of the two
        // medians.
        total.push_back(t.bulletMicros + t.layerMicros);
    }
    // At least 1, so the divisions below hold even when no step was measured.
    const auto steps = static_cast<double>(total.size() ? total.size() : 1);
    state.counters["step_us_median"] = Median(total);
    state.counters["bullet_us_median"] = Median(bullet);
    state.counters["layer_us_median"] = Median(layer);
    state.counters["sync_us_median"] = Median(sync);
    state.counters["contacts_us_median"] = Median(contacts);
    state.counters["delivery_us_median"] = Median(delivery);
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / steps;
    int heard = 0;
    for (const auto& o : arena.scene.Objects())
        if (auto* c = o->GetComponent<ContactCounter>()) heard += c->enters + c->leaves;
    // The contact counters have been running since the warm-up, so its 200 steps are added to the
    // divisor: after 1,000 measured steps the sum is shared over 1,200. Change this number
    // together with the warm-up count.
    state.counters["deliveries_per_step"] = static_cast<double>(heard) / (steps + 200);
}
BENCHMARK(BM_PhysicsArenaStep)->Unit(benchmark::kMicrosecond);

}  // namespace
