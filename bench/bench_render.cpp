// The drawing layer's cost per frame: the CPU batching of an arena-sized draw list (no GL), and,
// when a display is there (xvfb-run), a whole frame through the GLES renderer. The real arena
// (the game's own scene, played a few seconds) is measured both ways too: the CPU time to turn
// the scene into one frame's draw list and batches, and the draw calls and triangles it costs.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "allocation_counter.h"
#include "bench_data_dir.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/SceneDrawing.h"
#include "render/Batching.h"
#include "render/Meshes.h"
#include "render/Particles.h"
#include "render/Renderer.h"
#include "support/sample_arena.h"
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

// A window (720x1280, as the game opens) with a renderer, for the benchmarks that draw through GL.
class GpuSetup {
public:
    GpuSetup() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            error_ = "no display: run under xvfb-run for the GPU benchmark";
            return;
        }
        WindowOptions options;
        options.title = "bench_render";
        options.swapInterval = 0;
        if (auto error = window.Open(options)) {
            error_ = *error;
            return;
        }
        if (auto error = renderer.Init()) error_ = *error;
    }
    ~GpuSetup() {
        renderer.Shutdown();
        window.Close();
    }
    // False (and the benchmark skipped with the reason) when GL is not there.
    bool Ready(benchmark::State& state) const {
        if (!error_.empty()) state.SkipWithError(error_.c_str());
        return error_.empty();
    }
    RenderTarget Target() const {
        return {window.FramebufferWidth(), window.FramebufferHeight(), static_cast<float>(window.Width()),
                static_cast<float>(window.Height())};
    }

    Window window;
    Renderer renderer;

private:
    std::string error_;
};

// A whole frame through GL (Mesa llvmpipe under Xvfb here, so mostly software rasterising).
void BM_RenderGpuArenaFrame(benchmark::State& state) {
    GpuSetup gpu;
    if (!gpu.Ready(state)) return;
    Window& window = gpu.window;
    Renderer& renderer = gpu.renderer;
    DrawList list;
    BuildSampleArena(ArenaOptions(state), list);
    const RenderTarget target = gpu.Target();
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
}
BENCHMARK(BM_RenderGpuArenaFrame)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's arena at a phone-sized screen, played for a few seconds with its bots.
class RealArena {
public:
    static constexpr int kWidth = 720, kHeight = 1280;
    RealArena() {
        app::Options options;
        options.scene = "2";
        options.screenWidth = kWidth;
        options.screenHeight = kHeight;
        options.screenGiven = true;
        options.dataDir = dataDir_.path.string();
        std::string error;
        ok_ = session_.Start(options, error);
        if (!ok_) error_ = error;
        for (int f = 0; ok_ && f < 5 * 60; ++f) session_.Frame();
    }
    ~RealArena() {
        session_.Finish();
    }
    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }
    void Build(const OverlayScaling& scaling, DrawList& list) {
        const OverlayTransform overlay = ComputeOverlayTransform(scaling, kWidth, kHeight);
        app::BuildDrawList(*session_.runtime.ActiveScene(), kWidth, kHeight, overlay, list);
    }

private:
    BenchDataDir dataDir_;
    app::HeadlessSession session_;
    bool ok_ = false;
    std::string error_;
};

// Scene -> draw list -> batches: the CPU side of one frame of the real arena, GL left out.
void BM_RealArenaFrameLists(benchmark::State& state) {
    RealArena arena;
    if (!arena.Ok()) {
        state.SkipWithError(arena.Error().c_str());
        return;
    }
    DrawList list;
    FrameBatch batch;
    ParticleSystem particles;
    arena.Build({}, list);
    for (auto _ : state) {
        arena.Build({}, list);
        particles.Update(list.emitters, 1.0f / 60.0f);
        BuildFrameBatch(list, particles.Billboards(), 9.0f / 16.0f, batch);
        benchmark::DoNotOptimize(batch.instances.data());
    }
    const BatchCost cost = EstimateBatchCost(batch, TrianglesPerPrimitive());
    state.counters["meshes"] = static_cast<double>(list.meshes.size());
    state.counters["overlayItems"] = static_cast<double>(list.overlay.size());
    state.counters["sceneDrawCalls"] = cost.drawCalls;
    state.counters["sceneTriangles"] = static_cast<double>(cost.triangles);
}
BENCHMARK(BM_RealArenaFrameLists)->Unit(benchmark::kMicrosecond);

// The real arena through GL: draw calls and triangles as the renderer counts them (shadow pass
// and overlay included), and the CPU time of building the frame's lists.
void BM_RenderGpuRealArenaFrame(benchmark::State& state) {
    GpuSetup gpu;
    if (!gpu.Ready(state)) return;
    RealArena arena;
    if (!arena.Ok()) {
        state.SkipWithError(arena.Error().c_str());
        return;
    }
    Window& window = gpu.window;
    Renderer& renderer = gpu.renderer;
    const RenderTarget target = gpu.Target();
    DrawList list;
    double sceneMicroseconds = 0, batchMicroseconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        arena.Build(renderer.Scaling(), list);
        sceneMicroseconds += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        renderer.Render(list, target, 1.0f / 60.0f);
        batchMicroseconds += renderer.Stats().buildMicroseconds;
        window.Present();
    }
    const RenderStats& stats = renderer.Stats();
    const double n = static_cast<double>(state.iterations());
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["sceneToListUs"] = sceneMicroseconds / n;
    state.counters["buildUs"] = batchMicroseconds / n;
    state.counters["glError"] = stats.glError;
}
BENCHMARK(BM_RenderGpuRealArenaFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tiltyard::render
