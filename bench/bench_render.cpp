// The drawing layer's cost per frame: the CPU batching of an arena-sized draw list (no GL), and,
// when a display is there (xvfb-run), a whole frame through the GLES renderer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "AllocationCounter.h"
#include "render/Batching.h"
#include "render/Meshes.h"
#include "render/Particles.h"
#include "render/Renderer.h"
#include "render/SampleArena.h"
#include "render/Window.h"

namespace tiltyard::render {
namespace {

std::array<int, kPrimitiveCount> TrianglesPerPrimitive() {
    std::array<int, kPrimitiveCount> counts{};
    for (int p = 0; p < kPrimitiveCount; ++p) counts[p] = BuildPrimitiveMesh(static_cast<Primitive>(p)).TriangleCount();
    return counts;
}

SampleArenaOptions ArenaOptions(const benchmark::State& state) {
    SampleArenaOptions options;
    options.riders = static_cast<int>(state.range(0));
    options.props = 60;
    return options;
}

// Draw list -> instance arrays, line ribbons, sorted sprites, shadow fit; what the renderer does
// on the CPU before its GL calls. Counters: the GPU work it plans (overlay excluded).
void BM_RenderBatchArena(benchmark::State& state) {
    DrawList list;
    BuildSampleArena(ArenaOptions(state), list);
    ParticleSystem particles;
    for (int i = 0; i < 30; ++i) particles.Update(list.emitters, 1.0f / 60.0f);
    FrameBatch batch;
    BuildFrameBatch(list, particles.Billboards(), 9.0f / 16.0f, batch);  // warm the buffers
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    for (auto _ : state) {
        particles.Update(list.emitters, 1.0f / 60.0f);
        BuildFrameBatch(list, particles.Billboards(), 9.0f / 16.0f, batch);
        benchmark::DoNotOptimize(batch.instances.data());
    }
    const BatchCost cost = EstimateBatchCost(batch, TrianglesPerPrimitive());
    state.counters["instances"] = static_cast<double>(batch.instances.size());
    state.counters["drawCalls"] = cost.drawCalls;
    state.counters["triangles"] = static_cast<double>(cost.triangles);
    state.counters["allocsPerFrame"] =
        static_cast<double>(bench::AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderBatchArena)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

// A whole frame through GL (Mesa llvmpipe under Xvfb here, so mostly software rasterising).
void BM_RenderGpuArenaFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run under xvfb-run for the GPU benchmark");
        return;
    }
    Window window;
    WindowOptions options;
    options.title = "bench_render";
    options.swapInterval = 0;
    if (auto error = window.Open(options)) {
        state.SkipWithError(error->c_str());
        return;
    }
    Renderer renderer;
    if (auto error = renderer.Init()) {
        state.SkipWithError(error->c_str());
        return;
    }
    DrawList list;
    BuildSampleArena(ArenaOptions(state), list);
    const RenderTarget target{window.FramebufferWidth(), window.FramebufferHeight(), static_cast<float>(window.Width()),
                              static_cast<float>(window.Height())};
    double buildMicroseconds = 0;
    for (auto _ : state) {
        renderer.Render(list, target, 1.0f / 60.0f);
        buildMicroseconds += renderer.Stats().buildMicroseconds;
        window.Present();  // swapping waits for the frame to finish
    }
    const RenderStats& stats = renderer.Stats();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["buildUs"] = buildMicroseconds / static_cast<double>(state.iterations());
    state.counters["glError"] = stats.glError;
    renderer.Shutdown();
    window.Close();
}
BENCHMARK(BM_RenderGpuArenaFrame)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tiltyard::render
