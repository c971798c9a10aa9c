#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tiltyard::app {

// What every result row and every study.json says its layout is; a merge refuses to mix two.
constexpr int kStudySchemaVersion = 1;

// `tiltyard simulate`: many bots-only arena matches, one per seed, for balancing the arena.
struct StudyOptions {
    long matches = 0;
    int jobs = 0;  // 0: one per core
    std::uint64_t seed = 1;
    std::string tuningFile;
    // --mode NAME: the mode the matches play (empty: the arena).
    std::string mode;
    std::string outDir;  // empty: the summary alone
    int shard = 0, shards = 0;  // --shard K/N: this part of the seed range (0: the whole)
    bool plots = true;
    std::string resumeDir;
    std::vector<std::string> mergeDirs;
    // --compare: two or more tuning files (each played here) or finished study folders.
    std::vector<std::string> compare;
    // --rate: bot variants (tuning files) played against each other in a round-robin.
    std::vector<std::string> rate;
    double detect = 0.05;  // the win-share difference --compare says how many matches detect
    std::string sweepKey;
    std::vector<std::string> sweepValues;
    // --search KEY=LO..HI ... --target METRIC=VALUE: the keys' ranges, the aim, its tolerance
    // (negative: 2 % of the target, at least 0.01) and the trial budget.
    struct SearchKnob {
        std::string key;
        double low = 0, high = 0;
    };
    std::vector<SearchKnob> search;
    std::string targetMetric;
    double targetValue = 0, tolerance = -1;
    int trials = 20;
};

bool ParseStudyOptions(int argc, char** argv, StudyOptions& out, std::string& error);
int DefaultJobs();

// The seeds a study (or its shard) plays: first..last.
struct SeedRange {
    std::uint64_t first = 1, last = 0;
};
SeedRange StudySeeds(const StudyOptions& options);

// Plays one bots-only arena match with this seed in this process, to its end; the match's
// results with "seed" added (null when the match did not end).
// The study reads the results only, so by default nothing that merely shows is computed.
nlohmann::json PlayMatch(std::uint64_t seed, const std::string& tuningFile, const std::string& dataDir,
                         bool presentationWatched = false);

// Plays the seeds first..last that `skip` does not name, each in a process of its own, at most
// `jobs` at a time, with the arena tuning this process has accepted. `row(seed, result)` is
// called in seed order as matches end (a null result: that match failed, the others go on);
// it returns false to stop the study. False with a reason when the study could not go on.
struct StudyRun {
    int jobs = 0;
    SeedRange seeds;
    std::function<bool(std::uint64_t)> skip;
    std::function<bool(std::uint64_t seed, const nlohmann::json& result)> row;
    std::function<void(long done, long total)> progress;
};
bool RunStudy(const StudyRun& run, std::string& error);
// All rows of options' seeds in memory, sorted by seed (the benchmark's form).
bool RunStudy(const StudyOptions& options, std::vector<nlohmann::json>& results, std::string& error,
              const std::function<void(long done, long total)>& progress = {});

// The result files: one CSV row and one JSON line per match, in the order given.
std::string ResultsCsv(const std::vector<nlohmann::json>& results);
std::string ResultsJsonLines(const std::vector<nlohmann::json>& results);
// The table `simulate` prints.
std::string SummaryTable(const std::vector<nlohmann::json>& results);
// 95 % Wilson interval of a share of wins.
void WinShareInterval(long wins, long matches, double& low, double& high);
// The winner's lead over the best of the others at the end (0 for a tie or a lone rider).
int WinnerMargin(const nlohmann::json& result);

// The whole subcommand (argv[0] is "simulate"); returns the exit code.
int Simulate(int argc, char** argv);

}  // namespace tiltyard::app
