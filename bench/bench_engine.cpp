// One frame of a scene with 1,000 behaviours and 100 pending routines.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

using namespace tiltyard;

namespace {
class Spinner : public Cloneable<Spinner, Behaviour> {
public:
    float angle = 0;
    // The angle is never wrapped, so it keeps growing for as long as the scene runs. A frame of
    // 1/60 s adds 1.5 degrees, which gives every spinner a changed rotation to write in each
    // frame.
    void Update() override {
        angle += FrameDelta() * 90;
        GetTransform().SetLocalRotation(Quat::AxisAngle(Vec3::Up(), angle));
    }
};

class Waiter : public Cloneable<Waiter, Behaviour> {
public:
    int resumes = 0;
    // This never returns, so a waiter that has started keeps a routine waiting until its scene
    // goes.
    Routine Loop(float seconds) {
        for (;;) {
            co_await WaitForSeconds(seconds);
            ++resumes;
        }
    }
    // The object's x sets the wait: 0.05 s for waiter 0, 0.149 s for waiter 99. The spread keeps
    // the hundred resumes from falling in the same frames.
    void BeforeFirstFrame() override { StartRoutine(Loop(0.05f + 0.001f * static_cast<float>(GetTransform().LocalPosition().x))); }
};

void BM_EngineFrame(benchmark::State& state) {
    Runtime runtime;
    runtime.RegisterScene(0, "Bench", [](Scene& s) {
        for (int i = 0; i < 900; ++i) s.CreateObject("spinner").AddComponent<Spinner>();
        for (int i = 0; i < 100; ++i) {
            SceneObject& o = s.CreateObject("waiter");
            o.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
            o.AddComponent<Waiter>();
        }
    });
    runtime.LoadSceneNow(0);
    for (int i = 0; i < 120; ++i) runtime.Frame(1.0f / 60);  // warm up: routines started, buffers grown
    // Taken after the warm-up, so building the scene and starting the routines stay out of the
    // figure per frame.
    const auto before = bench::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        runtime.Frame(1.0f / 60);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames ? frames : 1);
    state.counters["pending_routines"] = static_cast<double>(runtime.ActiveScene()->Routines().PendingCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
