#include "app/Simulate.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "content/ArenaTuningFile.h"
#include "engine/Files.h"
#include "engine/Log.h"

#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#define TILTYARD_HAS_PROCESSES 1
#endif

namespace tiltyard::app {

const char* BalancePlotsScript();

namespace {
constexpr const char* kStudyUsage =
    "usage: tiltyard simulate --matches N [--jobs J] [--seed S] [--tuning FILE] [--out DIR]\n";
// Far past any countdown the tuning allows: a match that has not ended by then never will.
constexpr long kMatchFrameCap = 3700L * 60;

template <class T>
bool Whole(std::string_view s, T& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

std::string Fixed(double v, int decimals = 3) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string quoted = "\"";
    for (char c : s) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
double Number(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
std::string Whole(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? std::to_string(it->get<long long>()) : std::string();
}
}  // namespace

int DefaultJobs() {
#if TILTYARD_HAS_PROCESSES
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
#else
    return 1;
#endif
}

bool ParseStudyOptions(int argc, char** argv, StudyOptions& o, std::string& error) {
    bool matchesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            error = arg.rfind("--", 0) == 0 ? "option " + std::string(arg) + " needs a value" : "unknown option '" + std::string(arg) + "'";
            return false;
        }
        const std::string_view v = argv[++i];
        if (arg == "--matches") {
            if (!Whole(v, o.matches) || o.matches < 1 || o.matches > 10'000'000) {
                error = "--matches needs a whole number from 1 to 10000000, not '" + std::string(v) + "'";
                return false;
            }
            matchesGiven = true;
        } else if (arg == "--jobs") {
            if (!Whole(v, o.jobs) || o.jobs < 1 || o.jobs > 4096) {
                error = "--jobs needs a whole number from 1 to 4096, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--seed") {
            if (!Whole(v, o.seed)) {
                error = "--seed needs a whole number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--tuning") {
            o.tuningFile = v;
        } else if (arg == "--out") {
            if (v.empty()) {
                error = "--out needs a folder";
                return false;
            }
            o.outDir = v;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    if (!matchesGiven) {
        error = "say how many matches: --matches N";
        return false;
    }
    if (o.seed > UINT64_MAX - static_cast<std::uint64_t>(o.matches)) {
        error = "--seed leaves no room for " + std::to_string(o.matches) + " seeds";
        return false;
    }
    return true;
}

nlohmann::json PlayMatch(std::uint64_t seed, const std::string& tuningFile, const std::string& dataDir, bool presentationWatched) {
    Options o;
    o.headless = true;
    o.scene = "2";
    o.seed = seed;
    o.botsOnly = true;
    o.tuningFile = tuningFile;
    o.dataDir = dataDir;
    Log().Clear();
    Log().quiet = true;
    HeadlessSession session;
    session.runtime.presentationWatched = presentationWatched;
    std::string error;
    if (!session.Start(o, error, stderr)) return nullptr;
    const SceneAccount& account = session.runtime.ActiveAccount();
    if (!account.results) return nullptr;
    std::unique_ptr<SceneResults> results = account.results();
    for (long f = 0; f < kMatchFrameCap && !results->Finished(); ++f) {
        session.Frame();
        results->AfterFrame();
    }
    nlohmann::json r = results->Finished() ? results->Results() : nlohmann::json();
    if (!r.is_null()) r["seed"] = seed;
    return r;
}

#if TILTYARD_HAS_PROCESSES
// Every match runs in a child forked from this process: the engine's state is per process
// (game time, input, the running scene, singletons), so a fresh copy per match keeps matches
// independent of one another and of how they are spread over the workers.
bool RunStudy(const StudyOptions& options, std::vector<nlohmann::json>& results, std::string& error,
              const std::function<void(long, long)>& progress) {
    struct Child {
        pid_t pid;
        int fd;
        std::uint64_t seed;
        std::string out;
    };
    const int jobs = options.jobs > 0 ? options.jobs : DefaultJobs();
    std::error_code ec;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(ec) / ("tiltyard-simulate-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, ec);
    // Every match reads the tuning as the study found it, even if the file changes meanwhile.
    std::string tuningFile;
    if (!options.tuningFile.empty()) {
        tuningFile = (scratch / "tuning.json").string();
        const auto text = ReadTextFile(options.tuningFile);
        if (!text || !WriteTextFileAtomic(tuningFile, *text, &error)) {
            if (!text) error = "cannot read the tuning file '" + options.tuningFile + "'";
            std::filesystem::remove_all(scratch, ec);
            return false;
        }
    }

    results.clear();
    std::vector<Child> running;
    long started = 0, done = 0;
    bool failed = false;
    std::fflush(nullptr);
    while ((done < options.matches) && !(failed && running.empty())) {
        while (!failed && started < options.matches && static_cast<int>(running.size()) < jobs) {
            const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(started);
            int fds[2];
            if (::pipe(fds) != 0) {
                error = "cannot start a worker (no pipe)";
                failed = true;
                break;
            }
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                error = "cannot start a worker (fork failed)";
                failed = true;
                break;
            }
            if (pid == 0) {
                ::close(fds[0]);
                for (const Child& c : running) ::close(c.fd);
                const nlohmann::json r = PlayMatch(seed, tuningFile, scratch.string());
                const std::string line = r.is_null() ? std::string() : r.dump() + "\n";
                std::size_t sent = 0;
                while (sent < line.size()) {
                    const ssize_t n = ::write(fds[1], line.data() + sent, line.size() - sent);
                    if (n <= 0) ::_exit(4);
                    sent += static_cast<std::size_t>(n);
                }
                ::_exit(r.is_null() ? 3 : 0);
            }
            ::close(fds[1]);
            running.push_back({pid, fds[0], seed, {}});
            ++started;
        }
        if (running.empty()) break;
        std::vector<pollfd> polls;
        for (const Child& c : running) polls.push_back({c.fd, POLLIN, 0});
        if (::poll(polls.data(), polls.size(), -1) < 0) continue;
        for (std::size_t i = running.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[i];
            char buffer[65536];
            const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.out.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ::close(c.fd);
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            auto r = nlohmann::json::parse(c.out, nullptr, false);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.is_discarded() || !r.is_object()) {
                if (!failed) error = "the match with seed " + std::to_string(c.seed) + " could not be played to its end";
                failed = true;
            } else {
                results.push_back(std::move(r));
            }
            running.erase(running.begin() + static_cast<long>(i));
            ++done;
            if (progress) progress(done, options.matches);
        }
    }
    std::filesystem::remove_all(scratch, ec);
    std::sort(results.begin(), results.end(),
              [](const nlohmann::json& a, const nlohmann::json& b) { return a["seed"].get<std::uint64_t>() < b["seed"].get<std::uint64_t>(); });
    return !failed;
}
#else
bool RunStudy(const StudyOptions&, std::vector<nlohmann::json>&, std::string& error, const std::function<void(long, long)>&) {
    error = "this build cannot start worker processes";
    return false;
}
#endif

std::string ResultsCsv(const std::vector<nlohmann::json>& results) {
    std::size_t slots = 0;
    for (const auto& r : results) slots = std::max(slots, r.value("riders", nlohmann::json::array()).size());
    std::string out =
        "seed,seconds,winner_slot,winner_name,winner_breed,winner_colour,winner_score,knock_outs,points_moved,props_at_start,"
        "props_left,longest_streak,longest_streak_slot";
    for (std::size_t i = 0; i < slots; ++i) {
        const std::string s = "slot" + std::to_string(i) + "_";
        out += "," + s + "name," + s + "breed," + s + "colour," + s + "score," + s + "knock_outs," + s + "knocked_out," + s +
               "longest_streak," + s + "time_alive";
    }
    out += "\n";
    for (const auto& r : results) {
        const auto& w = r["winner"];
        const auto& streak = r["longestStreak"];
        out += Whole(r, "seed") + "," + Fixed(Number(r, "seconds")) + "," + Whole(w, "slot") + "," + CsvField(Text(w, "name")) + "," +
               Text(w, "breed") + "," + Text(w, "colour") + "," + Whole(w, "score") + "," + Whole(r, "knockOuts") + "," +
               Whole(r, "pointsMoved") + "," + Whole(r, "propsAtStart") + "," + Whole(r, "propsLeft") + "," + Whole(streak, "length") +
               "," + Whole(streak, "slot");
        const auto riders = r.value("riders", nlohmann::json::array());
        for (std::size_t i = 0; i < slots; ++i) {
            if (i >= riders.size() || !riders[i].is_object()) {
                out += ",,,,,,,,";
                continue;
            }
            const auto& d = riders[i];
            out += "," + CsvField(Text(d, "name")) + "," + Text(d, "breed") + "," + Text(d, "colour") + "," + Whole(d, "score") + "," +
                   Whole(d, "knockOuts") + "," + Whole(d, "knockedOut") + "," + Whole(d, "longestStreak") + "," +
                   Fixed(Number(d, "timeAlive"));
        }
        out += "\n";
    }
    return out;
}

std::string ResultsJsonLines(const std::vector<nlohmann::json>& results) {
    std::string out;
    for (const auto& r : results) out += r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return out;
}

void WinShareInterval(long wins, long matches, double& low, double& high) {
    if (matches <= 0) {
        low = 0;
        high = 1;
        return;
    }
    constexpr double z = 1.959963984540054;
    const double n = static_cast<double>(matches), p = static_cast<double>(wins) / n;
    const double denominator = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denominator;
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

std::string SummaryTable(const std::vector<nlohmann::json>& results) {
    const long n = static_cast<long>(results.size());
    if (n == 0) return "No matches.\n";
    struct Tally {
        std::string colour, breed;
        long wins = 0, riders = 0;
    };
    std::map<long, Tally> bySlot;
    std::map<std::string, Tally> byBreed;
    std::vector<double> winnerScores;
    double knockOuts = 0, points = 0, propsLeft = 0, propsAtStart = 0;
    long bestStreak = 0;
    std::string bestStreakAt;
    for (const auto& r : results) {
        const auto riders = r.value("riders", nlohmann::json::array());
        for (const auto& d : riders) {
            if (!d.is_object()) continue;
            Tally& slot = bySlot[d.value("slot", 0L)];
            slot.colour = Text(d, "colour");
            slot.breed = Text(d, "breed");
            ++slot.riders;
            ++byBreed[Text(d, "breed")].riders;
        }
        const auto& w = r["winner"];
        ++bySlot[w.value("slot", 0L)].wins;
        ++byBreed[Text(w, "breed")].wins;
        winnerScores.push_back(Number(w, "score"));
        knockOuts += Number(r, "knockOuts");
        points += Number(r, "pointsMoved");
        propsLeft += Number(r, "propsLeft");
        propsAtStart += Number(r, "propsAtStart");
        const long streak = r["longestStreak"].value("length", 0L);
        if (streak > bestStreak) {
            bestStreak = streak;
            bestStreakAt = "seed " + Whole(r, "seed") + ", slot " + Whole(r["longestStreak"], "slot");
        }
    }
    auto percent = [](double share) { return Fixed(100 * share, 1); };
    char line[256];
    std::string out = "Wins by roster slot\n  slot  colour   breed   wins   share   95 % interval\n";
    for (const auto& [slot, t] : bySlot) {
        double lo, hi;
        WinShareInterval(t.wins, n, lo, hi);
        std::snprintf(line, sizeof line, "  %4ld  %-7s  %-5s  %5ld  %5s %%  %5s-%s %%\n", slot, t.colour.c_str(), t.breed.c_str(), t.wins,
                      percent(static_cast<double>(t.wins) / static_cast<double>(n)).c_str(), percent(lo).c_str(), percent(hi).c_str());
        out += line;
    }
    out += "Wins by mount breed\n  breed  riders   wins   share   95 % interval   fair share\n";
    const double ridersPerMatch = [&] {
        double all = 0;
        for (const auto& [breed, t] : byBreed) all += static_cast<double>(t.riders);
        return all / static_cast<double>(n);
    }();
    for (const auto& [breed, t] : byBreed) {
        if (breed.empty()) continue;
        double lo, hi;
        WinShareInterval(t.wins, n, lo, hi);
        const double perMatch = static_cast<double>(t.riders) / static_cast<double>(n);
        std::snprintf(line, sizeof line, "  %-5s  %6s  %5ld  %5s %%  %5s-%s %%   %5s %%\n", breed.c_str(), Fixed(perMatch, 1).c_str(), t.wins,
                      percent(static_cast<double>(t.wins) / static_cast<double>(n)).c_str(), percent(lo).c_str(), percent(hi).c_str(),
                      percent(ridersPerMatch > 0 ? perMatch / ridersPerMatch : 0).c_str());
        out += line;
    }
    std::sort(winnerScores.begin(), winnerScores.end());
    double sum = 0;
    for (double s : winnerScores) sum += s;
    const double median = winnerScores.size() % 2 ? winnerScores[winnerScores.size() / 2]
                                                  : (winnerScores[winnerScores.size() / 2 - 1] + winnerScores[winnerScores.size() / 2]) / 2;
    const double count = static_cast<double>(n);
    out += "Winner's score: mean " + Fixed(sum / count, 1) + ", median " + Fixed(median, 1) + ", lowest " + Fixed(winnerScores.front(), 0) +
           ", highest " + Fixed(winnerScores.back(), 0) + "\n";
    out += "Per match: " + Fixed(knockOuts / count, 1) + " knock-outs moving " + Fixed(points / count, 1) + " points; " +
           Fixed(propsLeft / count, 1) + " of " + Fixed(propsAtStart / count, 1) + " props left standing\n";
    out += "Longest streak: " + std::to_string(bestStreak) + " knock-outs in one life" + (bestStreakAt.empty() ? "" : " (" + bestStreakAt + ")") +
           "\n";
    return out;
}

namespace {
class Progress {
public:
    explicit Progress(long total) : total_(total), terminal_(::isatty(2) == 1), start_(std::chrono::steady_clock::now()) {}
    void Update(long done) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        if (terminal_) {
            if (done == 0 && total_ == 0) return;
            constexpr int kWidth = 30;
            const int filled = static_cast<int>(kWidth * done / total_);
            const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
            std::fprintf(stderr, "\r  [%s%s] %3ld %%  %ld/%ld matches  %.1f/s  %.0f s left ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(kWidth - filled), '-').c_str(), 100 * done / total_, done, total_, rate, left);
            if (done == total_) std::fputc('\n', stderr);
        } else {
            // A plain line at every tenth, for logs.
            const long tenth = 10 * done / total_;
            if (tenth > lastTenth_) {
                lastTenth_ = tenth;
                std::fprintf(stderr, "simulate: %ld %% (%ld of %ld matches, %.1f matches/s)\n", tenth * 10, done, total_, rate);
            }
        }
        std::fflush(stderr);
    }

private:
    long total_;
    bool terminal_;
    long lastTenth_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// Runs python3 on the packed plotting script, without a shell: the folder is an argument.
bool DrawPlots(const std::string& dir, std::string& error) {
#if TILTYARD_HAS_PROCESSES
    int fds[2];
    if (::pipe(fds) != 0) {
        error = "cannot start python3";
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        const char* argv[] = {"python3", "-", dir.c_str(), nullptr};
        // Debian's python3 is the one its matplotlib package serves; another on PATH may lack it.
        if (::access("/usr/bin/python3", X_OK) == 0) ::execv("/usr/bin/python3", const_cast<char* const*>(argv));
        ::execvp("python3", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        error = "cannot start python3";
        return false;
    }
    const std::string_view script = BalancePlotsScript();
    std::size_t sent = 0;
    while (sent < script.size()) {
        const ssize_t n = ::write(fds[1], script.data() + sent, script.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                ? "no plots: python3 is not installed (scripts/install-deps.sh installs it with matplotlib)"
                : "no plots: the plotting script failed (is python3-matplotlib installed? scripts/install-deps.sh installs it)";
    return false;
#else
    (void)dir;
    error = "no plots in this build";
    return false;
#endif
}
}  // namespace

int Simulate(int argc, char** argv) {
    StudyOptions options;
    std::string error;
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kStudyUsage, stdout);
        return 0;
    }
    if (!ParseStudyOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n%s", error.c_str(), kStudyUsage);
        return 2;
    }
    if (!options.tuningFile.empty() && !content::UseArenaTuningFile(options.tuningFile, error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", error.c_str());
        return 2;
    }
    if (!options.outDir.empty() && !EnsureDirectory(options.outDir)) {
        std::fprintf(stderr, "tiltyard simulate: cannot use the folder '%s'\n", options.outDir.c_str());
        return 2;
    }
    if (options.jobs <= 0) options.jobs = DefaultJobs();
    const int workers = static_cast<int>(std::min<long>(options.jobs, options.matches));

    const auto start = std::chrono::steady_clock::now();
    Progress progress(options.matches);
    progress.Update(0);
    std::vector<nlohmann::json> results;
    const bool played = RunStudy(options, results, error, [&](long done, long) { progress.Update(done); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!played) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", error.c_str());
        return 1;
    }

    std::printf("Balance lab: %ld matches (seeds %llu to %llu) on %d workers in %.1f s, %.2f matches/s\n", options.matches,
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed + options.matches - 1), workers,
                seconds, static_cast<double>(options.matches) / seconds);
    std::fputs(SummaryTable(results).c_str(), stdout);
    std::fflush(stdout);
    if (options.outDir.empty()) return 0;

    const std::filesystem::path dir = options.outDir;
    if (!WriteTextFileAtomic((dir / "matches.csv").string(), ResultsCsv(results), &error) ||
        !WriteTextFileAtomic((dir / "matches.jsonl").string(), ResultsJsonLines(results), &error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", error.c_str());
        return 1;
    }
    if (!DrawPlots(options.outDir, error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", error.c_str());
        return 1;
    }
    std::printf("Results and plots in %s: matches.csv, matches.jsonl, win_share.png, winner_scores.png, knockouts_per_minute.png, props_standing.png\n",
                options.outDir.c_str());
    return 0;
}

}  // namespace tiltyard::app
