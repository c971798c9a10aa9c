// The balance lab's throughput: whole bots-only arena matches per second on J worker processes.
// J workers should give at least 80 % of J times one worker's rate (the `per_worker` counter
// against the J = 1 row); each worker plays kMatchesPerWorker matches, so every row does the same
// work per worker, and enough of them that the last match's tail is a small part of a row.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/Simulate.h"

using namespace tiltyard;

namespace {
constexpr long kMatchesPerWorker = 10;

void BM_Study(benchmark::State& state) {
    app::StudyOptions options;
    options.jobs = static_cast<int>(state.range(0));
    options.matches = kMatchesPerWorker * options.jobs;
    options.seed = 1000;
    std::vector<nlohmann::json> results;
    for (auto _ : state) {
        std::string error;
        if (!app::RunStudy(options, results, error)) state.SkipWithError(error.c_str());
    }
    const double matches = static_cast<double>(options.matches) * static_cast<double>(state.iterations());
    state.counters["matches_per_s"] = benchmark::Counter(matches, benchmark::Counter::kIsRate);
    state.counters["per_worker"] = benchmark::Counter(matches / static_cast<double>(options.jobs), benchmark::Counter::kIsRate);
}

void WorkerCounts(benchmark::internal::Benchmark* b) {
    const int all = app::DefaultJobs();
    for (int jobs : {1, 2, 4, 8})
        if (jobs <= all) b->Arg(jobs);
    if (all != 1 && all != 2 && all != 4 && all != 8) b->Arg(all);
}
}  // namespace

BENCHMARK(BM_Study)->Apply(WorkerCounts)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
