// Soak: many seeded runs of every scene with random scripted input, the report's invariants
// checked all through each run. Built with the sanitizers by `make soak`; a short run of it is
// a test. Prints one line: runs, frames, game minutes, failures.
//   tiltyard_soak [--matches N] [--jobs N] [--first-seed N] [--max-seconds T]
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "app/Report.h"
#include "engine/Log.h"
#include "engine/Time.h"

using namespace tiltyard;
using nlohmann::json;

namespace {
// Set once by ParseArgs, then read by the workers. The matches are the total shared out among the
// jobs, not a count for each job.
struct Config {
    long matches = 1000;
    int jobs = 1;
    std::uint64_t firstSeed = 1;
    double maxSeconds = 135;  // long enough for the arena's countdown to end the match
};

// The order matters: RunOne picks a scene by seed % 5 and takes index 2 to be the Arena.
constexpr const char* kScenes[] = {"StartScene", "Tutorial", "Arena", "SeaShot", "Playground"};
constexpr const char* kButtons[] = {"PlayButton",    "RollButton",         "HorseTab",        "SpeedTab",     "SpearTab",
                                    "FinishButton",  "RestartSceneButton", "NextLevelButton", "RestartButton", "ReviveButton"};
constexpr const char* kKeys[] = {"w", "a", "s", "d", "up", "down", "left", "right", "space"};

// A random script of everything a player (or a confused script) may do.
json RandomScript(std::mt19937_64& random, double seconds) {
    // Event times are drawn independently, so the events are not in time order in the array.
    std::uniform_real_distribution<double> when(0, seconds), unit(0, 1);
    json events = json::array();
    const int count = std::uniform_int_distribution<int>(0, 120)(random);
    for (int i = 0; i < count; ++i) {
        const double t = when(random);
        const double pick = unit(random);
        if (pick < 0.4) {
            // The thresholds share the 0.4 out as 0.15 down, 0.15 move and 0.1 up; a pick of 0.2
            // is a move.
            const char* action = pick < 0.15 ? "down" : pick < 0.3 ? "move" : "up";
            // Mostly on the screen, sometimes far off it.
            const double spread = unit(random) < 0.1 ? 1e6 : 1.0;
            // unit * 1.2 - 0.1 runs from -0.1 to 1.1, so x lies between -108 and 1188 on a width
            // of 1080, before the spread multiplies it.
            events.push_back({{"t", t}, {"pointer", action}, {"x", (unit(random) * 1.2 - 0.1) * 1080 * spread},
                              {"y", (unit(random) * 1.2 - 0.1) * 1920 * spread}});
        } else if (pick < 0.55) {
            // One in five lets go of the stick with a null; the others put each axis between -2
            // and 2, past the usual -1..1.
            if (unit(random) < 0.2)
                events.push_back({{"t", t}, {"joystick", nullptr}});
            else
                events.push_back({{"t", t}, {"joystick", {unit(random) * 4 - 2, unit(random) * 4 - 2}}});
        } else if (pick < 0.75) {
            events.push_back({{"t", t}, {"key", kKeys[random() % std::size(kKeys)]}, {"down", unit(random) < 0.6}});
        } else if (pick < 0.86) {
            events.push_back({{"t", t}, {"click", kButtons[random() % std::size(kButtons)]}});
        } else if (pick < 0.89) {
            // A pad, sometimes unplugged, its stick at times past -1..1, any buttons.
            if (unit(random) < 0.2)
                events.push_back({{"t", t}, {"pad", nullptr}});
            else
                events.push_back({{"t", t}, {"pad", {{"stick", {unit(random) * 4 - 2, unit(random) * 4 - 2}}, {"buttons", random() % 64}}}});
        } else if (pick < 0.91) {
            events.push_back({{"t", t}, {"pause", unit(random) < 0.5}});
        } else if (pick < 0.94) {
            // Typing into whatever is focused: letters, controls and broken bytes alike.
            std::string text;
            const int n = std::uniform_int_distribution<int>(0, 12)(random);
            for (int k = 0; k < n; ++k) text += static_cast<char>(unit(random) < 0.7 ? 'a' + random() % 26 : random() % 256);
            events.push_back({{"t", t}, {"typed", text}});
        } else {
            std::string text;
            const int n = std::uniform_int_distribution<int>(0, 30)(random);
            // Raw bytes are often invalid UTF-8; RunOne's dump has to cope with them.
            for (int k = 0; k < n; ++k) text += static_cast<char>(random() % 256);
            events.push_back({{"t", t}, {"field", "NameField"}, {"text", text}});
        }
    }
    return events;
}

// Searches depth first through arrays and objects and stops at the first null; an empty container
// has none.
bool HasNull(const json& j) {
    if (j.is_null()) return true;
    if (j.is_structured())
        for (const auto& item : j) if (HasNull(item)) return true;
    return false;
}

// What one run must keep from frame to frame, read from the report.
struct Watch {
    // The baseline that Check measures payments against; Begin sets it again for each scene that
    // has riders.
    int propsAtStart = 0, chestsAtStart = 0;
    bool won = false;
    json scoresAtWin;

    static int Chests(const json& report) {
        int n = 0;
        for (const auto& o : report["objects"]) n += o["tag"] == "DestructChest";
        return n;
    }
    static json Scores(const json& report) {
        json s = json::array();
        for (const auto& r : report["riders"]) s.push_back(r["scores"]);
        return s;
    }

    // A scene was just built: what it starts with.
    void Begin(const json& report) {
        // Cleared before the early return, so a win in one scene is not carried into the next. A
        // scene without riders keeps the old counts, which Check does not read there.
        won = false;
        if (!report.contains("riders")) return;
        propsAtStart = report["destructObjectCount"];
        chestsAtStart = Chests(report);
    }

    // Empty when every invariant holds, else what broke.
    std::string Check(const json& report) {
        // Comes before the riders test so that scenes without riders are checked for nulls too.
        if (HasNull(report)) return "a null in the report";
        if (!report.contains("riders")) return {};
        int sum = 0;
        for (const auto& r : report["riders"]) {
            if (r["scores"] < 0) return "a negative score";
            sum += r["scores"].get<int>();
        }
        // Each prop gone counts 1 and each chest gone 10. With 50 props and 4 chests at the start,
        // 47 and 3 now, the riders must hold 3 + 10 * 1 = 13 points together.
        const int paid = propsAtStart - report["destructObjectCount"].get<int>() + 10 * (chestsAtStart - Chests(report));
        if (sum != paid)
            return "points not conserved: riders hold " + std::to_string(sum) + ", props and chests paid " + std::to_string(paid);
        // Compared before the win is recorded below: the check that first sees the win only stores
        // the scores, and later checks compare with them. As checks are up to 20 frames apart, the
        // stored scores are those at that check, not at the exact frame of the win.
        if (won && Scores(report) != scoresAtWin) return "scores changed after the win: " + scoresAtWin.dump() + " -> " + Scores(report).dump();
        if (!won && report["gameState"] == "Win") {
            won = true;
            scoresAtWin = Scores(report);
        }
        return {};
    }
};

// Each worker fills its own; main adds them up from the JSON sent through the pipes.
struct Tally {
    long runs = 0, frames = 0, failures = 0;
    double gameSeconds = 0;
    std::string firstFailure;
};

// Plays one seed: writes a script into a fresh folder, runs a headless session on it, checks the
// report along the way, then deletes the folder and updates the tally. A broken invariant or
// failed start is recorded in the tally, so the worker goes on to its next seed.
void RunOne(std::uint64_t seed, const Config& config, Tally& tally) {
    // Script, scene and length follow from the seed, so a reported seed can be replayed with
    // --first-seed and the same --max-seconds. The unsigned product may overflow; it wraps, which
    // is well defined.
    std::mt19937_64 random(seed * 0x9E3779B97F4A7C15ull);
    const char* scene = kScenes[seed % std::size(kScenes)];
    const bool arena = seed % std::size(kScenes) == 2;
    // With the default limit of 135, seed 7 (7 % 5 = 2) plays the Arena for 130 s, while seed 8
    // plays SeaShot for 5 to 44 s. A lower --max-seconds cuts both.
    const double seconds = std::min(config.maxSeconds, arena ? 130.0 : 5.0 + static_cast<double>(random() % 40));
    // The process id and the seed keep the folders of parallel workers and of successive runs
    // apart.
    const auto dir = std::filesystem::temp_directory_path() / ("tiltyard-soak-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::create_directories(dir);
    {
        // The replace handler swaps invalid UTF-8 for a replacement character; the default one
        // would throw on the random bytes. The unnamed stream closes at the semicolon, so the file
        // is complete before the session reads it.
        std::ofstream(dir / "script.json") << RandomScript(random, seconds).dump(-1, ' ', false, json::error_handler_t::replace);
        // Half the runs start as a returning player: a name and the finished tutorial.
        if (seed % 2) std::ofstream(dir / "settings.json") << R"({"PlayerName": "Soak \u001b[1mRider", "tutorial": 3})";
    }
    app::Options options;
    options.headless = true;
    options.scene = scene;
    options.seed = seed;
    options.seedGiven = true;
    options.seconds = seconds;
    options.inputFile = (dir / "script.json").string();
    options.dataDir = dir.string();
    options.reportObjects = true;
    options.botsOnly = seed % 3 == 0;

    std::string failure;
    // The log is shared by all runs of this worker process, so each run starts by emptying it.
    Log().Clear();
    Log().quiet = true;
    {
        app::HeadlessSession session;
        std::string error;
        // Static, so a worker opens it once and reuses it, rather than using up a file handle per
        // run.
        static std::FILE* nowhere = std::fopen("/dev/null", "w");
        if (!session.Start(options, error, nowhere)) {
            failure = "cannot start: " + error;
        } else {
            Watch watch;
            // Start has already loaded the first scene, before the hook below is in place, so its
            // baseline is taken by hand.
            watch.Begin(app::BuildReport(session.runtime, options));
            // Every scene the script's clicks open starts its own account.
            auto announce = session.runtime.sceneLoaded;
            // Replaces the session's own callback but calls it first, so whatever it did on a load
            // still happens.
            session.runtime.sceneLoaded = [&](Scene& loaded) {
                if (announce) announce(loaded);
                watch.Begin(app::BuildReport(session.runtime, options));
            };
            const long frames = session.FramesToRun();
            // One pass more than there are frames: the last only checks. With 50 frames the checks
            // fall at 0, 20, 40 and 50. The first failure ends the loop, so its message is not
            // overwritten by a later one.
            for (long f = 0; f <= frames && failure.empty(); ++f) {
                if (f % 20 == 0 || f == frames) failure = watch.Check(app::BuildReport(session.runtime, options));
                if (f < frames) session.Frame();
            }
            tally.frames += frames;
            tally.gameSeconds += Time().time;
        }
        session.Finish();
    }
    // With an error code remove_all reports a failed deletion there instead of throwing, and a
    // leftover folder does not fail the run.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ++tally.runs;
    if (!failure.empty()) {
        ++tally.failures;
        // Only the first failure is kept, to keep the summary on one line. The scene named is the
        // one the run started in, even if a click had opened another.
        if (tally.firstFailure.empty())
            tally.firstFailure = "seed " + std::to_string(seed) + " (" + scene + "): " + failure;
    }
}

// Reads name and value pairs, each value as a double that must use up the whole text: "1e3" gives
// 1000, while "10x" and "-1" are refused.
bool ParseArgs(int argc, char** argv, Config& c) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i], value = argv[i + 1];
        double number = 0;
        auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec != std::errc() || ptr != value.data() + value.size() || number < 0) return false;
        if (arg == "--matches") c.matches = static_cast<long>(number);
        else if (arg == "--jobs") c.jobs = std::max(1, static_cast<int>(number));
        else if (arg == "--first-seed") c.firstSeed = static_cast<std::uint64_t>(number);
        else if (arg == "--max-seconds") c.maxSeconds = number;
        else return false;
    }
    // The program name plus whole pairs makes argc odd; a last option without its value makes it
    // even, and the loop above would not have looked at it.
    return argc % 2 == 1;
}
}  // namespace

int main(int argc, char** argv) {
    Config config;
    if (!ParseArgs(argc, argv, config)) {
        std::fprintf(stderr, "usage: tiltyard_soak [--matches N] [--jobs N] [--first-seed N] [--max-seconds T]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    // Each worker plays every jobs-th seed in a process of its own and hands back its tally.
    std::vector<std::pair<pid_t, int>> workers;
    for (int w = 0; w < config.jobs; ++w) {
        // One pipe per worker. The parent closes its write end before the next fork, so no later
        // worker inherits it and the read loop sees the end of the data once this worker exits.
        int pipe[2];
        if (::pipe(pipe) != 0) return 1;
        const pid_t pid = ::fork();
        // The child leaves through _exit in this block; falling out of it would let the child
        // carry on the loop and fork workers of its own.
        if (pid == 0) {
            ::close(pipe[0]);
            Tally tally;
            // With 10 matches and 4 jobs, worker 1 plays offsets 1, 5 and 9. No seed is played
            // twice, and a worker with no offset below the total sends an empty tally.
            for (long i = w; i < config.matches; i += config.jobs) RunOne(config.firstSeed + static_cast<std::uint64_t>(i), config, tally);
            const std::string text = json{{"runs", tally.runs}, {"frames", tally.frames}, {"failures", tally.failures},
                                          {"seconds", tally.gameSeconds}, {"first", tally.firstFailure}}.dump();
            if (::write(pipe[1], text.data(), text.size()) < 0) ::_exit(1);
            ::_exit(0);
        }
        ::close(pipe[1]);
        workers.emplace_back(pid, pipe[0]);
    }
    Tally total;
    bool crashed = false;
    for (auto [pid, fd] : workers) {
        std::string text;
        char buffer[4096];
        // Reads to the end before waiting for the worker; waiting first could hang both sides if
        // the worker were blocked on a full pipe.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const json t = json::parse(text, nullptr, false);
        // A signal, a non-zero exit or text that is not JSON all count as a crash. That worker's
        // runs are left out of the totals, and the other workers are still collected.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || t.is_discarded()) {
            crashed = true;
            continue;
        }
        total.runs += t["runs"].get<long>();
        total.frames += t["frames"].get<long>();
        total.failures += t["failures"].get<long>();
        total.gameSeconds += t["seconds"].get<double>();
        // First in worker order, which need not be the lowest seed or the earliest failure.
        if (total.firstFailure.empty()) total.firstFailure = t["first"];
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %ld runs, %ld frames, %.0f game minutes in %.0f s; %ld failed%s%s%s\n", total.runs, total.frames,
                total.gameSeconds / 60, wall, total.failures, total.firstFailure.empty() ? "" : " (first: ",
                total.firstFailure.c_str(), total.firstFailure.empty() ? "" : ")");
    if (crashed) std::printf("soak: a worker died (a sanitizer report or a crash above)\n");
    // A crashed worker reports no failures, so it has to be tested separately for the exit code to
    // be 1.
    return total.failures == 0 && !crashed ? 0 : 1;
}
