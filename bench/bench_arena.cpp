// The arena headless: one frame with ten riders and the props standing, the heap allocations
// of steady frames, and a whole bots-only match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "bench_data_dir.h"
#include "app/HeadlessRunner.h"
#include "arena/Scores.h"
#include "engine/Log.h"

using namespace tiltyard;

namespace {
app::Options ArenaOptions(const BenchDataDir& dir, double seconds) {
    app::Options o;
    o.headless = true;
    o.scene = std::to_string(2);  // the arena
    o.seed = 3;
    o.seconds = seconds;
    o.botsOnly = true;
    o.dataDir = dir.path.string();
    return o;
}

// Frames of a fresh match from its second second on: the riders are spread out and riding,
// and nearly every prop still stands. A window this short keeps them standing.
constexpr int kWarmUpFrames = 60;
constexpr int kWindowFrames = 180;

void StartFreshMatch(app::HeadlessSession& session, const BenchDataDir& dir) {
    Log().quiet = true;
    std::string error;
    if (!session.Start(ArenaOptions(dir, 125), error)) std::abort();
    for (int f = 0; f < kWarmUpFrames; ++f) session.Frame();
}

void BM_ArenaFrame(benchmark::State& state) {
    BenchDataDir dir;
    auto session = std::make_unique<app::HeadlessSession>();
    StartFreshMatch(*session, dir);
    const int propsAtStart = Scores::Instance()->destructObjectCount;
    int frame = 0;
    double standing = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        if (frame == kWindowFrames) {
            state.PauseTiming();
            session.reset();
            session = std::make_unique<app::HeadlessSession>();
            StartFreshMatch(*session, dir);
            frame = 0;
            state.ResumeTiming();
        }
        session->Frame();
        ++frame;
        ++frames;
        standing += Scores::Instance()->destructObjectCount;
    }
    state.counters["props_at_start"] = propsAtStart;
    state.counters["props_standing"] = standing / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Heap allocations frame by frame over the same window. Knock-outs and replacements clone a
// rider and allocate by nature; every other frame of the match should allocate nothing.
void BM_ArenaFrameAllocations(benchmark::State& state) {
    BenchDataDir dir;
    std::vector<std::uint64_t> counts;
    for (auto _ : state) {
        app::HeadlessSession session;
        StartFreshMatch(session, dir);
        for (int f = 0; f < kWindowFrames; ++f) {
            const auto before = bench::AllocationCount();
            session.Frame();
            counts.push_back(bench::AllocationCount() - before);
        }
    }
    std::vector<std::uint64_t> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    const double total = [&] {
        double sum = 0;
        for (auto c : counts) sum += static_cast<double>(c);
        return sum;
    }();
    state.counters["allocations_median_frame"] = static_cast<double>(sorted[sorted.size() / 2]);
    state.counters["allocations_mean_frame"] = total / static_cast<double>(counts.size());
    state.counters["frames_without_allocation"] =
        static_cast<double>(std::count(counts.begin(), counts.end(), 0u)) / static_cast<double>(counts.size());
}
BENCHMARK(BM_ArenaFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole bots-only match: the two-minute countdown and the win pop-up, as match seconds
// played per wall-clock second.
void BM_BotsOnlyMatch(benchmark::State& state) {
    BenchDataDir dir;
    for (auto _ : state) {
        app::HeadlessSession session;
        Log().quiet = true;
        std::string error;
        if (!session.Start(ArenaOptions(dir, 125), error)) std::abort();
        for (long f = 0; f < session.FramesToRun(); ++f) session.Frame();
    }
    state.counters["match_seconds_per_wall_second"] =
        benchmark::Counter(125.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotsOnlyMatch)->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace
