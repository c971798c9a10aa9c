#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tiltyard::app {

// `tiltyard simulate`: many bots-only arena matches, one per seed, for balancing the arena.
struct StudyOptions {
    long matches = 0;
    int jobs = 0;  // 0: one per core
    std::uint64_t seed = 1;
    std::string tuningFile;
    std::string outDir;  // empty: the summary alone
};

bool ParseStudyOptions(int argc, char** argv, StudyOptions& out, std::string& error);
int DefaultJobs();

// Plays one bots-only arena match with this seed in this process, to its end; the match's
// results with "seed" added (null when the match did not end).
// The study reads the results only, so by default nothing that merely shows is computed.
nlohmann::json PlayMatch(std::uint64_t seed, const std::string& tuningFile, const std::string& dataDir,
                         bool presentationWatched = false);

// Plays seeds seed..seed+matches-1, each in a process of its own, at most `jobs` at a time.
// `progress(done, total)` after each match. The results come back sorted by seed; false with a
// reason when a match could not be played.
bool RunStudy(const StudyOptions& options, std::vector<nlohmann::json>& results, std::string& error,
              const std::function<void(long done, long total)>& progress = {});

// The result files: one CSV row and one JSON line per match, in the order given.
std::string ResultsCsv(const std::vector<nlohmann::json>& results);
std::string ResultsJsonLines(const std::vector<nlohmann::json>& results);
// The table `simulate` prints.
std::string SummaryTable(const std::vector<nlohmann::json>& results);
// 95 % Wilson interval of a share of wins.
void WinShareInterval(long wins, long matches, double& low, double& high);

// The whole subcommand (argv[0] is "simulate"); returns the exit code.
int Simulate(int argc, char** argv);

}  // namespace tiltyard::app
