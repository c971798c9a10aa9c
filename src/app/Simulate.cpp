/*
 * Plays many bots-only matches and turns them into a balance study: rows, a summary, metrics and
 * plots. Simulate installs the stop handlers and calls SimulateCommand, which parses the options
 * and picks one kind of study. Studies played here go through PlayStudy to RunStudy, which forks a
 * process per match and returns rows in seed order; a merge goes straight to FinishStudy, and a
 * search leaves its trials to the lab script. The mode, the active arena tuning and the stop
 * signal are process-wide state, so mode and tuning must be set before RunStudy forks.
 */
#include "app/Simulate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>

#include "app/BuildId.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/SimulateHelp.h"
#include "app/StudyFiles.h"
#include "app/StudyMetrics.h"
#include "content/ArenaTuningFile.h"
#include "content/GameContent.h"
#include "content/Modes.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"
#include "engine/Log.h"

#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
// Where this is not defined, RunStudy reports that it cannot start workers, RunLabScript returns
// 127 and DefaultJobs gives 1.
#define TILTYARD_HAS_PROCESSES 1
#endif

namespace tiltyard::app {

// The text of the Python lab script, which RunLabScript pipes to the interpreter's standard input.
const char* BalancePlotsScript();

namespace {
constexpr const char* kStudyUsage =
    "usage: tiltyard simulate --matches N [--jobs J] [--seed S] [--tuning FILE] [--out DIR]\n"
    "                         [--shard K/N] [--no-plots] [--mode NAME]\n"
    "       tiltyard simulate --resume DIR [--jobs J] [--no-plots]\n"
    "       tiltyard simulate --merge DIR... --out DIR [--no-plots]\n"
    "       tiltyard simulate --compare A B [C ...] [--matches N] [--seed S] [--detect D] --out DIR\n"
    "       tiltyard simulate --sweep KEY=V1,V2,... --matches N [--seed S] [--tuning FILE] --out DIR\n"
    "       tiltyard simulate --search KEY=LO..HI ... --target METRIC=VALUE [--trials N] --matches N --out DIR\n"
    "       tiltyard simulate --rate A.json B.json [C.json ...] --matches N [--seed S] --out DIR\n"
    "(tiltyard simulate --help describes every option)\n";
// Far past any countdown the tuning allows: a match that has not ended by then never will.
constexpr long kMatchFrameCap = 3700L * 60;
// 1048576 bytes, the limit ReadTuningText applies to a file and to a pipe alike.
constexpr std::size_t kTuningBytes = 1 << 20;
// FinishStudy deletes these names before it draws, so a failed drawing leaves no plot of an
// earlier study beside the new results. Its closing message lists the same eight names, and the
// two lists have to change together.
const char* const kPlotFiles[] = {"win_share.png", "winner_scores.png", "knockouts_per_minute.png", "props_standing.png",
                                  "winner_margin.png", "knockout_map.png", "score_lead.png", "leader_wins.png"};

// The mode this process's studies play (empty: the arena), as --mode named it.
std::string& StudyMode() {
    // Set by SimulateCommand before it dispatches, and by Resume when the stored study names a
    // mode; forked workers inherit the value, which PlayMatch reads.
    static std::string mode;
    return mode;
}

// The signal that asked the study to stop (0: none).
volatile std::sig_atomic_t gStopSignal = 0;
// Just stores the number, since little else is allowed in a signal handler; RunStudy checks it at
// the top of its loop and Simulate raises the same signal again at the end.
extern "C" void OnStudyStopSignal(int signal) { gStopSignal = signal; }

// Succeeds when from_chars uses up the text to its last character, so 12x, an empty string, a
// leading plus and a number too large for T fail, and a minus sign fails for an unsigned T. With
// 12x the output is still set to 12, so look at the result before using it.
template <class T>
bool Whole(std::string_view s, T& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// A whole option value as a finite number (strtod: not every standard library parses floats
// with from_chars).
bool Decimal(std::string_view s, double& out) {
    // strtod skips leading spaces by itself, so they are refused by hand.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
    // The copy supplies the terminating zero that strtod needs and a view does not promise.
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // ERANGE catches overflow and underflow, the end pointer catches trailing text, and isfinite
    // refuses inf and nan, which strtod would accept.
    return errno != ERANGE && end == text.c_str() + text.size() && std::isfinite(out);
}

// Rounds through printf: 0.12345 becomes 0.123 with the default of three places.
std::string Fixed(double v, int decimals = 3) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Quotes a field that holds a comma, a quote or a newline and doubles the quotes inside, so Al
// "Ace" becomes "Al ""Ace""". Other text goes out unchanged.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string quoted = "\"";
    for (char c : s) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// These readers take a missing key, or a value of another type, as empty or zero, so a row with
// odd content gives blank cells instead of an exception.
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
double Number(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
// Seeds reach 2^64 - 1: an unsigned number stays unsigned.
std::string Whole(const nlohmann::json& j, const char* key) {
    // A JSON reader, apart from the text parser of the same name above. A number with a fraction
    // is cut to its whole part.
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::string();
    return it->is_number_unsigned() ? std::to_string(it->get<std::uint64_t>()) : std::to_string(it->get<long long>());
}
// Zero stands for a missing or negative seed as well as for seed 0 itself.
std::uint64_t SeedOf(const nlohmann::json& row) {
    auto it = row.find("seed");
    return it != row.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

std::string Now() {
    // UTC in one fixed-width form, so that Merge can find the earliest start by comparing strings.
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Has to be called before anything else can change errno.
std::string SystemReason() { return std::strerror(errno); }
}  // namespace

// The winner's lead over the best of the other riders: a winner on 30 with others on 12 and 25
// gives 5. It is 0 without a winner, without another rider, or when another rider has the higher
// score. PlayMatch stores it in the row, and StudyTally works it out again from the riders.
int WinnerMargin(const nlohmann::json& result) {
    const auto riders = result.value("riders", nlohmann::json::array());
    const auto winner = result.find("winner");
    if (winner == result.end() || !winner->is_object()) return 0;
    // The two defaults differ (-1 here, -2 for a rider), so a rider without a slot is not taken
    // for a winner without one.
    const long slot = winner->value("slot", -1L);
    long best = 0;
    bool other = false;
    for (const auto& r : riders) {
        if (!r.is_object() || r.value("slot", -2L) == slot) continue;
        const long score = r.value("score", 0L);
        // The first other score is taken as it is and not compared with the initial 0; otherwise a
        // rival on -3 would count as 0, and a winner on 5 would lead by 5 instead of 8.
        best = other ? std::max(best, score) : score;
        other = true;
    }
    return other ? static_cast<int>(std::max(0L, winner->value("score", 0L) - best)) : 0;
}

int DefaultJobs() {
#if TILTYARD_HAS_PROCESSES
    // The affinity mask counts the processors this process may run on, which can be fewer than are
    // online. The online count is the fallback when the mask cannot be read, and the result is at
    // least 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
#else
    return 1;
#endif
}

// Fills `o` from argv[1] on and leaves one line in `error` on failure. The loop checks the form
// and range of single options; rules between options come after it, once they are all known, so
// their order on the command line does not matter. Tuning files and study folders are just named
// here; the study functions open them.
bool ParseStudyOptions(int argc, char** argv, StudyOptions& o, std::string& error) {
    bool matchesGiven = false;
    // Moves `i` on to the option's value, so the loop continues after it. The value is taken
    // whatever it looks like, even if it begins with dashes.
    auto value = [&](int& i, std::string_view arg, std::string_view& v) {
        if (i + 1 >= argc) {
            error = "option " + std::string(arg) + " needs a value";
            return false;
        }
        v = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view v;
        if (arg == "--no-plots") {
            o.plots = false;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        // Takes the arguments up to the next one that begins with two dashes, moving the index
        // inside the loop. --rate and --compare below read their lists the same way.
        if (arg == "--merge") {
            while (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) o.mergeDirs.emplace_back(argv[++i]);
            if (o.mergeDirs.empty()) {
                error = "--merge needs the folders of the parts";
                return false;
            }
            continue;
        }
        if (arg == "--rate") {
            while (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) o.rate.emplace_back(argv[++i]);
            // The upper limit fits Rate, which names its variants with single letters from A to Z.
            if (o.rate.size() < 2 || o.rate.size() > 26) {
                error = "--rate needs two to 26 tuning files, one per bot variant";
                return false;
            }
            continue;
        }
        if (arg == "--compare") {
            while (i + 1 < argc && std::string_view(argv[i + 1]).rfind("--", 0) != 0) o.compare.emplace_back(argv[++i]);
            if (o.compare.size() < 2) {
                error = "--compare needs two or more tuning files or study folders";
                return false;
            }
            continue;
        }
        // From here on an option takes one value; the ones with none or with a list have already
        // gone back to the top of the loop.
        if (!value(i, arg, v)) return false;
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
        } else if (arg == "--mode") {
            const content::ModeEntry* mode = content::FindMode(v);
            // A mode that exists but is not choosable gets the same refusal as an unknown one.
            if (!mode || !mode->choosable) {
                error = "unknown mode '" + std::string(v.substr(0, 60)) + "'; the modes are " + content::ChoosableModeNames();
                return false;
            }
            o.mode = mode->name;
        } else if (arg == "--out") {
            if (v.empty()) {
                error = "--out needs a folder";
                return false;
            }
            o.outDir = v;
        } else if (arg == "--shard") {
            // For 2/3 the slash splits the text into shard 2 and shards 3. Whether N fits the
            // number of matches is checked after the loop, as --matches may come later on the
            // command line.
            const auto slash = v.find('/');
            if (slash == std::string_view::npos || !Whole(v.substr(0, slash), o.shard) || !Whole(v.substr(slash + 1), o.shards) ||
                o.shards < 1 || o.shard < 1 || o.shard > o.shards) {
                error = "--shard needs K/N with 1 <= K <= N, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--resume") {
            if (v.empty()) {
                error = "--resume needs a folder";
                return false;
            }
            o.resumeDir = v;
        } else if (arg == "--detect") {
            double d = 0;
            // The bounds themselves are refused: 0 and 1 fail, 0.05 passes.
            if (!Decimal(v, d) || !(d > 0 && d < 1)) {
                error = "--detect needs a share between 0 and 1 (0.05 for 5 points), not '" + std::string(v) + "'";
                return false;
            }
            o.detect = d;
        } else if (arg == "--search") {
            // For KEY=0.5..2 the low end is the text between the equals sign and the first two
            // dots, the high end what follows them. dots < eq refuses two dots inside the key, and
            // equal ends are refused because they leave no range to search.
            const auto eq = v.find('='), dots = v.find("..");
            StudyOptions::SearchKnob knob;
            if (eq == std::string_view::npos || eq == 0 || dots == std::string_view::npos || dots < eq ||
                !Decimal(v.substr(eq + 1, dots - eq - 1), knob.low) || !Decimal(v.substr(dots + 2), knob.high) || knob.low >= knob.high) {
                error = "--search needs KEY=LO..HI with LO below HI, not '" + std::string(v) + "'";
                return false;
            }
            knob.key = v.substr(0, eq);
            o.search.push_back(knob);
        } else if (arg == "--target") {
            const auto eq = v.find('=');
            if (eq == std::string_view::npos || eq == 0 || !Decimal(v.substr(eq + 1), o.targetValue)) {
                error = "--target needs METRIC=VALUE, not '" + std::string(v) + "'";
                return false;
            }
            o.targetMetric = v.substr(0, eq);
        } else if (arg == "--tolerance") {
            // A negative value is refused because Search reads a negative tolerance as not given.
            if (!Decimal(v, o.tolerance) || o.tolerance < 0) {
                error = "--tolerance needs a number of 0 or more, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--trials") {
            if (!Whole(v, o.trials) || o.trials < 1 || o.trials > 10000) {
                error = "--trials needs a whole number from 1 to 10000, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--sweep") {
            const auto eq = v.find('=');
            if (eq == std::string_view::npos || eq == 0 || eq + 1 >= v.size()) {
                error = "--sweep needs KEY=V1,V2,..., not '" + std::string(v) + "'";
                return false;
            }
            o.sweepKey = v.substr(0, eq);
            std::string_view rest = v.substr(eq + 1);
            // Splits at commas; for the last item find gives npos, and substr then takes the rest.
            // A trailing comma leaves an empty item, which Decimal refuses.
            while (true) {
                const auto comma = rest.find(',');
                const std::string_view item = rest.substr(0, comma);
                double number = 0;
                // Digits, a point and a sign only: the value names a folder too.
                if (item.find_first_not_of("0123456789.-") != std::string_view::npos || !Decimal(item, number)) {
                    error = "--sweep values must be numbers, not '" + std::string(item) + "'";
                    return false;
                }
                // The text is kept, not the number: Sweep uses it in the folder name and parses it
                // again as JSON.
                o.sweepValues.emplace_back(item);
                if (comma == std::string_view::npos) break;
                rest = rest.substr(comma + 1);
            }
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    // Each term is a bool worth 0 or 1, so the sum is the number of study kinds asked for. A sum
    // of 0 is a plain study.
    const int modes =
        !o.resumeDir.empty() + !o.mergeDirs.empty() + !o.compare.empty() + !o.sweepKey.empty() + !o.search.empty() + !o.rate.empty();
    if (modes > 1) {
        error = "--resume, --merge, --compare, --sweep, --search and --rate each start a study of their own: give one";
        return false;
    }
    // Unequal exactly when one of the pair was given without the other.
    if (o.search.empty() != o.targetMetric.empty()) {
        error = o.search.empty() ? "--target goes with --search KEY=LO..HI" : "--search needs --target METRIC=VALUE";
        return false;
    }
    // Both take their seeds from stored studies, so the checks on matches, seeds and shards below
    // do not concern them.
    if (!o.resumeDir.empty() || !o.mergeDirs.empty()) {
        if (!o.mergeDirs.empty() && o.outDir.empty()) {
            error = "--merge needs --out DIR for the whole study";
            return false;
        }
        return true;
    }
    // Study folders compared as they are need no matches; a tuning among them does (checked then).
    if (!o.compare.empty() && !matchesGiven) {
        if (o.outDir.empty()) {
            error = "--compare needs --out DIR for its studies";
            return false;
        }
        return true;
    }
    if (!matchesGiven) {
        error = "say how many matches: --matches N";
        return false;
    }
    // Keeps seed + matches within 64 bits, so the sums in StudySeeds cannot wrap.
    if (o.seed > UINT64_MAX - static_cast<std::uint64_t>(o.matches)) {
        error = "--seed leaves no room for " + std::to_string(o.matches) + " seeds";
        return false;
    }
    // With more parts than matches some part would have no seed: 2 matches in 3 parts would give
    // part 1 a range that ends before it begins.
    if (o.shards > o.matches) {
        error = "--shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + " has more parts than the " +
                std::to_string(o.matches) + " matches";
        return false;
    }
    if ((!o.compare.empty() || !o.sweepKey.empty() || !o.search.empty() || !o.rate.empty()) && o.outDir.empty()) {
        error = std::string(!o.rate.empty() ? "--rate" : !o.search.empty() ? "--search" : o.compare.empty() ? "--sweep" : "--compare") +
                " needs --out DIR for its studies";
        return false;
    }
    // Rate splits the seeds into two halves, and each half needs at least one match.
    if (!o.rate.empty() && (o.matches < 2 || o.shards > 0)) {
        error = "--rate plays each pair of variants on --matches N seeds (2 or more, no --shard)";
        return false;
    }
    return true;
}

// Ranges include both ends. Shard K of N runs from n*(K-1)/N to n*K/N - 1, counted from the first
// seed: 10 matches from seed 100 in 3 shards give 100 to 102, 103 to 105 and 106 to 109. A shard
// begins where the one before it ended, because both use the same rounded quotient, so the shards
// cover the study without gap or overlap.
SeedRange StudySeeds(const StudyOptions& o) {
    const std::uint64_t n = static_cast<std::uint64_t>(o.matches);
    if (o.shards <= 0) return {o.seed, o.seed + n - 1};
    const std::uint64_t k = static_cast<std::uint64_t>(o.shard), parts = static_cast<std::uint64_t>(o.shards);
    return {o.seed + (k - 1) * n / parts, o.seed + k * n / parts - 1};
}

// Plays one match to its end inside this process and returns its row, or null when the run cannot
// start, the scene offers no results or the frame cap is reached. It changes process-wide state
// such as the log, so RunStudy calls it in a forked child.
nlohmann::json PlayMatch(std::uint64_t seed, const std::string& tuningFile, const std::string& dataDir, bool presentationWatched) {
    Options o;
    o.headless = true;
    if (StudyMode().empty())
        o.scene = "2";
    else
        o.mode = StudyMode();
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
    // The cap is 222000 frames, which is 3700 s at 60 frames a second. AfterFrame follows each
    // Frame, so that Finished is asked about the frame just played.
    for (long f = 0; f < kMatchFrameCap && !results->Finished(); ++f) {
        session.Frame();
        results->AfterFrame();
    }
    // At the cap the row stays null, so a match that did not finish counts as failed and adds no
    // half-played figures.
    nlohmann::json r = results->Finished() ? results->Results() : nlohmann::json();
    if (!r.is_null()) {
        // These three fields are added here and not by the scene's results; CsvRow and the strict
        // check of a merge read them.
        r["seed"] = seed;
        r["schemaVersion"] = kStudySchemaVersion;
        r["winnerMargin"] = WinnerMargin(r);
    }
    return r;
}

#if TILTYARD_HAS_PROCESSES
namespace {
// A private folder of fresh, unpredictable name for the matches' data, gone however the study ends.
class Scratch {
public:
    // mkdtemp replaces the X's in place with a unique name and makes the folder for this user
    // alone. If that fails the path stays empty, which is how RunStudy learns of it, and the
    // destructor then has nothing to remove.
    Scratch() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "tiltyard-simulate-XXXXXX").string();
        if (ec) pattern = "/tmp/tiltyard-simulate-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // Not copyable, as two owners would both remove the folder.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Blocks the stop signals except while waiting for the workers, so none is missed between a
// check and the wait.
class StopSignals {
public:
    StopSignals() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
        ::sigprocmask(SIG_BLOCK, &stops, &waiting_);
        // The mask from before is kept with the stop signals taken out, so ppoll can let them in
        // during the wait even if the caller had them blocked.
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&waiting_, s);
    }
    ~StopSignals() {
        // A signal that came in while blocked is delivered once it is unblocked here, to the
        // handler Simulate installed, so it is not lost.
        sigset_t stops;
        sigemptyset(&stops);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, s);
        ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    }
    const sigset_t& Waiting() const { return waiting_; }

private:
    sigset_t waiting_;
};
}  // namespace

// Every match runs in a child forked from this process: the engine's state is per process
// (game time, input, the running scene, singletons), so a fresh copy per match keeps matches
// independent of one another and of how they are spread over the workers.
bool RunStudy(const StudyRun& run, std::string& error) {
    // One running match: its process, the read end of its pipe, its seed and the output received
    // so far. `out` grows over several reads, because a row can be larger than what one read
    // returns.
    struct Child {
        pid_t pid;
        int fd;
        std::uint64_t seed;
        std::string out;
    };
    const int jobs = run.jobs > 0 ? run.jobs : DefaultJobs();
    // Made before the first fork and removed when this function returns, after the workers have
    // been reaped. Children leave through _exit, which runs no destructors, so a finished match
    // does not delete the folder the others still use.
    Scratch scratch;
    if (scratch.Path().empty()) {
        error = "cannot make a private scratch folder: " + SystemReason();
        return false;
    }
    // Each match starts from the tuning the study accepted, as the scratch folder's copy.
    std::string tuningFile;
    // With no tuning active the name stays empty, and PlayMatch then passes no tuning file.
    if (content::ArenaTuningValues().is_object()) {
        tuningFile = scratch.Path() + "/tuning.json";
        if (!WriteTextFileAtomic(tuningFile, content::ArenaTuningValues().dump(), &error)) return false;
    }
    long total = 0;
    // Counts the seeds that will be played, for the progress figures. The second test and the
    // break keep a range that ends at the largest 64-bit value from starting again at 0.
    for (std::uint64_t s = run.seeds.first; s <= run.seeds.last && s >= run.seeds.first; ++s) {
        if (!run.skip || !run.skip(s)) ++total;
        if (s == UINT64_MAX) break;
    }
    StopSignals signals;
    // Taken before the fork, so a child can compare it with its own getppid().
    const pid_t parent = ::getpid();
    std::vector<Child> running;
    // Rows leave in seed order: a match that ends early waits here for the ones before it.
    std::deque<std::uint64_t> order;
    // A failed match is entered as null, so a key in this map means ended, not succeeded.
    std::map<std::uint64_t, nlohmann::json> ended;
    std::uint64_t next = run.seeds.first;
    bool more = run.seeds.first <= run.seeds.last;
    long done = 0;
    bool stopped = false;
    // Empties the stdio buffers before the first fork; a child would otherwise inherit unwritten
    // output and could print it a second time.
    std::fflush(nullptr);
    if (run.progress) run.progress(0, total);
    while (true) {
        // The stop signals are blocked except inside ppoll, so this test, which follows each wait,
        // finds the signal that ended it.
        if (gStopSignal) {
            error = std::string("stopped by ") + (gStopSignal == SIGINT ? "SIGINT" : gStopSignal == SIGTERM ? "SIGTERM" : "SIGHUP");
            stopped = true;
        }
        // Starts workers until `jobs` of them run or the seeds are used up. A finished worker is
        // replaced on the next pass, which keeps the number up while seeds remain.
        while (!stopped && more && static_cast<int>(running.size()) < jobs) {
            const std::uint64_t seed = next;
            // Compared before the increment, so `next` does not go past the last seed, which may
            // lie near the largest 64-bit value.
            if (next == run.seeds.last) more = false; else ++next;
            if (run.skip && run.skip(seed)) continue;
            int fds[2];
            if (::pipe(fds) != 0) {
                error = "cannot start a worker (no pipe): " + SystemReason();
                stopped = true;
                break;
            }
            const pid_t pid = ::fork();
            if (pid < 0) {
                ::close(fds[0]);
                ::close(fds[1]);
                error = "cannot start a worker: " + SystemReason();
                stopped = true;
                break;
            }
            if (pid == 0) {
                // A worker stops with the study, however the study ends.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                // The parent may have died between the fork and the prctl call, and then no death
                // signal would come; the changed parent id shows it.
                if (::getppid() != parent) ::_exit(5);
                // The child drops the study's handlers and lets the stop signals through, so an
                // interrupt sent to the whole terminal group ends it at once instead of setting a
                // flag its match does not look at.
                for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
                ::sigprocmask(SIG_SETMASK, &signals.Waiting(), nullptr);
                ::close(fds[0]);
                // The fork copied the read ends of the other workers' pipes. While a copy stayed
                // open, a worker writing to a pipe the parent had closed would get no error.
                for (const Child& c : running) ::close(c.fd);
                const nlohmann::json r = PlayMatch(seed, tuningFile, scratch.Path());
                const std::string line = r.is_null() ? std::string() : r.dump() + "\n";
                std::size_t sent = 0;
                // write may take less than it was given when the pipe is full, so the loop goes on
                // from `sent` while the parent drains the other end.
                while (sent < line.size()) {
                    const ssize_t n = ::write(fds[1], line.data() + sent, line.size() - sent);
                    // A worker's exit codes are 0 with a row sent, 3 for no result, 4 for a failed
                    // write and 5 for a lost parent. The parent takes anything but 0 as a match
                    // that could not be played.
                    if (n <= 0) ::_exit(4);
                    sent += static_cast<std::size_t>(n);
                }
                ::_exit(r.is_null() ? 3 : 0);
            }
            ::close(fds[1]);
            // The parent's copy of the write end is closed by now, so end of file on this pipe
            // means that the child has finished or died.
            running.push_back({pid, fds[0], seed, {}});
            order.push_back(seed);
        }
        // With no worker running after the start loop there are no seeds left, since the loop
        // would otherwise have started one.
        if (stopped || running.empty()) break;
        std::vector<pollfd> polls;
        for (const Child& c : running) polls.push_back({c.fd, POLLIN, 0});
        // Waits without a time limit and, for that time alone, with the stop signals let in. An
        // interrupt sends the loop back to the check at its top. Changing the mask and waiting are
        // one step here; with a separate unblock and poll, a signal between the two would leave
        // the wait running.
        if (::ppoll(polls.data(), polls.size(), nullptr, &signals.Waiting()) < 0) continue;
        // Runs from the back because erase shifts the later elements: the entries still to be
        // visited keep the index they have in `polls`.
        for (std::size_t i = running.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[i];
            char buffer[65536];
            // One read per worker and pass, so a large row does not hold up the rest; the next
            // ppoll reports what is left. A result of 0 is the end of the pipe, and a read error
            // is treated the same way.
            const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
            if (n > 0) {
                c.out.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ::close(c.fd);
            // Reaps the child so that no zombie stays behind; the wait is short, because its end
            // of the pipe has already closed.
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            auto r = nlohmann::json::parse(c.out, nullptr, false);
            // A row counts when the worker exited by itself with 0 and its output parses to an
            // object, so a crash or a cut-off line gives null.
            const bool good = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !r.is_discarded() && r.is_object();
            ended[c.seed] = good ? std::move(r) : nlohmann::json();
            running.erase(running.begin() + static_cast<long>(i));
            ++done;
            if (run.progress) run.progress(done, total);
        }
        // Hands on the finished seeds at the front of the queue. With 5, 6 and 7 started and 6
        // ended first, nothing goes out; once 5 ends, 5 and 6 go out and 7 stays. A file written
        // by `row` is therefore sorted by seed, which RowMerger depends on.
        while (!order.empty() && ended.count(order.front())) {
            auto it = ended.find(order.front());
            if (run.row && !run.row(it->first, it->second)) {
                error = error.empty() ? "the study could not keep its results" : error;
                stopped = true;
            }
            ended.erase(it);
            order.pop_front();
        }
        if (stopped) break;
    }
    // After a stop the running matches are killed and not awaited; their seeds have no row, so a
    // resumed study plays them again. After a normal end the list is empty.
    for (const Child& c : running) {
        ::kill(c.pid, SIGKILL);
        ::close(c.fd);
        ::waitpid(c.pid, nullptr, 0);
    }
    return !stopped;
}
#else
bool RunStudy(const StudyRun&, std::string& error) {
    error = "this build cannot start worker processes";
    return false;
}
#endif

// Collects the rows in memory instead of writing them. A failed match does not stop the others:
// the callback returns true, `error` names the first failed seed, and the function returns false
// at the end with the good rows still in `results`.
bool RunStudy(const StudyOptions& options, std::vector<nlohmann::json>& results, std::string& error,
              const std::function<void(long, long)>& progress) {
    results.clear();
    bool failed = false;
    StudyRun run;
    run.jobs = options.jobs;
    run.seeds = StudySeeds(options);
    run.progress = progress;
    run.row = [&](std::uint64_t seed, const nlohmann::json& r) {
        if (r.is_null()) {
            if (!failed) error = "the match with seed " + std::to_string(seed) + " could not be played to its end";
            failed = true;
        } else {
            results.push_back(r);
        }
        return true;
    };
    return RunStudy(run, error) && !failed;
}

namespace {
// The width depends on the study, with eight columns per slot. CsvRow must be given the same
// `slots` and write its fields in this order; the last two columns stand after those of the
// riders.
std::string CsvHeader(std::size_t slots) {
    std::string out =
        "seed,seconds,winner_slot,winner_name,winner_breed,winner_colour,winner_score,knock_outs,points_moved,props_at_start,"
        "props_left,longest_streak,longest_streak_slot";
    for (std::size_t i = 0; i < slots; ++i) {
        const std::string s = "slot" + std::to_string(i) + "_";
        out += "," + s + "name," + s + "breed," + s + "colour," + s + "score," + s + "knock_outs," + s + "knocked_out," + s +
               "longest_streak," + s + "time_alive";
    }
    return out + ",schema_version,winner_margin\n";
}

std::string CsvRow(const nlohmann::json& r, std::size_t slots) {
    const auto& w = r["winner"];
    const auto& streak = r["longestStreak"];
    std::string out = Whole(r, "seed") + "," + Fixed(Number(r, "seconds")) + "," + Whole(w, "slot") + "," + CsvField(Text(w, "name")) + "," +
                      Text(w, "breed") + "," + Text(w, "colour") + "," + Whole(w, "score") + "," + Whole(r, "knockOuts") + "," +
                      Whole(r, "pointsMoved") + "," + Whole(r, "propsAtStart") + "," + Whole(r, "propsLeft") + "," +
                      Whole(streak, "length") + "," + Whole(streak, "slot");
    const auto riders = r.value("riders", nlohmann::json::array());
    for (std::size_t i = 0; i < slots; ++i) {
        if (i >= riders.size() || !riders[i].is_object()) {
            // Eight empty cells for a slot this row has no rider for, so that schema_version and
            // winner_margin stay in their columns.
            out += ",,,,,,,,";
            continue;
        }
        const auto& d = riders[i];
        out += "," + CsvField(Text(d, "name")) + "," + Text(d, "breed") + "," + Text(d, "colour") + "," + Whole(d, "score") + "," +
               Whole(d, "knockOuts") + "," + Whole(d, "knockedOut") + "," + Whole(d, "longestStreak") + "," + Fixed(Number(d, "timeAlive"));
    }
    return out + "," + Whole(r, "schemaVersion") + "," + Whole(r, "winnerMargin") + "\n";
}

// One row per line: an indent of -1 gives compact output without newlines, and the replace handler
// keeps a string with broken UTF-8 from throwing.
std::string JsonLine(const nlohmann::json& r) { return r.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"; }

// The summary's figures, gathered one row at a time so a study never holds its rows.
class StudyTally {
public:
    // `design_` gets the row as well, and its figures come out at the end of Table and in Metrics.
    // The order of the rows matters in one place: of equal longest streaks, the first one added is
    // kept.
    void Add(const nlohmann::json& r) {
        ++n_;
        design_.Add(r);
        const auto riders = r.value("riders", nlohmann::json::array());
        slots_ = std::max(slots_, riders.size());
        for (const auto& d : riders) {
            if (!d.is_object()) continue;
            Tally& slot = bySlot_[d.value("slot", 0L)];
            slot.colour = Text(d, "colour");
            // A slot whose breed is dealt each match rides no one breed.
            const std::string breed = Text(d, "breed");
            // The first rider sets the breed and a different one later turns it into mixed, after
            // which it stays mixed.
            slot.breed = slot.riders == 0 || slot.breed == breed ? breed : "mixed";
            ++slot.riders;
            ++byBreed_[Text(d, "breed")].riders;
        }
        const auto& w = r["winner"];
        ++bySlot_[w.value("slot", 0L)].wins;
        ++byBreed_[Text(w, "breed")].wins;
        winnerScores_.push_back(Number(w, "score"));
        margins_.push_back(static_cast<double>(WinnerMargin(r)));
        knockOuts_ += Number(r, "knockOuts");
        points_ += Number(r, "pointsMoved");
        propsLeft_ += Number(r, "propsLeft");
        propsAtStart_ += Number(r, "propsAtStart");
        // Rows may lack this list. One row that has it is enough for the smashes and upgrades line
        // to appear in Table, where the counts are averaged over all matches.
        if (auto it = r.find("smashes"); it != r.end() && it->is_array()) {
            withEvents_ = true;
            for (const auto& m : *it)
                if (m.is_array() && m.size() >= 3 && m[2].is_number()) {
                    ++smashes_;
                    smashPoints_ += m[2].get<double>();
                }
        }
        // Upgrades are counted by the name in the third place of an entry; entries of another form
        // are passed over.
        if (auto it = r.find("upgrades"); it != r.end() && it->is_array())
            for (const auto& u : *it)
                if (u.is_array() && u.size() >= 3 && u[2].is_string()) ++upgrades_[u[2].get<std::string>()];
        const long streak = r["longestStreak"].value("length", 0L);
        if (streak > bestStreak_) {
            bestStreak_ = streak;
            bestStreakAt_ = "seed " + Whole(r, "seed") + ", slot " + Whole(r["longestStreak"], "slot");
        }
    }
    long Matches() const { return n_; }
    std::size_t Slots() const { return slots_; }

    // Builds the text summary. It is not const because `median` sorts the stored scores and
    // margins in place; their order has no other meaning.
    std::string Table() {
        const long n = n_;
        // The divisions by n and the medians below need at least one match.
        if (n == 0) return "No matches.\n";
        auto percent = [](double share) { return Fixed(100 * share, 1); };
        char line[256];
        std::string out = "Wins by roster slot\n  slot  colour   breed   wins   share   95 % interval\n";
        for (const auto& [slot, t] : bySlot_) {
            double lo, hi;
            WinShareInterval(t.wins, n, lo, hi);
            std::snprintf(line, sizeof line, "  %4ld  %-7s  %-5s  %5ld  %5s %%  %5s-%s %%\n", slot, t.colour.c_str(), t.breed.c_str(), t.wins,
                          percent(static_cast<double>(t.wins) / static_cast<double>(n)).c_str(), percent(lo).c_str(), percent(hi).c_str());
            out += line;
        }
        out += "Wins by mount breed\n  breed  riders   wins   share   95 % interval   fair share\n";
        double all = 0;
        for (const auto& [breed, t] : byBreed_) all += static_cast<double>(t.riders);
        // The fair share is the breed's part of the riders: with 10 riders a match, 4 of them of
        // one breed, 4 / 10 gives 40.0 %. A breed that wins as often as its numbers suggest has a
        // share of wins close to it.
        const double ridersPerMatch = all / static_cast<double>(n);
        for (const auto& [breed, t] : byBreed_) {
            // Riders without a breed get no line of their own but still count in ridersPerMatch.
            if (breed.empty()) continue;
            double lo, hi;
            WinShareInterval(t.wins, n, lo, hi);
            const double perMatch = static_cast<double>(t.riders) / static_cast<double>(n);
            std::snprintf(line, sizeof line, "  %-5s  %6s  %5ld  %5s %%  %5s-%s %%   %5s %%\n", breed.c_str(), Fixed(perMatch, 1).c_str(), t.wins,
                          percent(static_cast<double>(t.wins) / static_cast<double>(n)).c_str(), percent(lo).c_str(), percent(hi).c_str(),
                          percent(ridersPerMatch > 0 ? perMatch / ridersPerMatch : 0).c_str());
            out += line;
        }
        // Sorts its argument, and the caller relies on that: the lowest and highest scores below
        // are the front and back of the sorted list, so the median has to be taken first. For 3,
        // 9, 4, 8 the middle pair is 4 and 8, which gives 6.
        auto median = [](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        double sum = 0;
        for (double s : winnerScores_) sum += s;
        const double middle = median(winnerScores_);
        const double count = static_cast<double>(n);
        out += "Winner's score: mean " + Fixed(sum / count, 1) + ", median " + Fixed(middle, 1) + ", lowest " + Fixed(winnerScores_.front(), 0) +
               ", highest " + Fixed(winnerScores_.back(), 0) + "\n";
        out += "Per match: " + Fixed(knockOuts_ / count, 1) + " knock-outs moving " + Fixed(points_ / count, 1) + " points; " +
               Fixed(propsLeft_ / count, 1) + " of " + Fixed(propsAtStart_ / count, 1) + " props left standing\n";
        out += "Longest streak: " + std::to_string(bestStreak_) + " knock-outs in one life" +
               (bestStreakAt_.empty() ? "" : " (" + bestStreakAt_ + ")") + "\n";
        double marginSum = 0;
        for (double m : margins_) marginSum += m;
        const double marginMedian = median(margins_);
        out += "Winner's margin over the runner-up: mean " + Fixed(marginSum / count, 1) + ", median " + Fixed(marginMedian, 1) + " points\n";
        if (withEvents_) {
            out += "Smashes per match: " + Fixed(smashes_ / count, 1) + " taking " + Fixed(smashPoints_ / count, 1) + " points; upgrades per match:";
            if (upgrades_.empty()) out += " none";
            for (const auto& [name, times] : upgrades_) out += " " + name + " " + Fixed(static_cast<double>(times) / count, 1);
            out += "\n";
        }
        return out + design_.Lines(StudyMode());
    }
    nlohmann::json Metrics() const { return design_.Json(StudyMode()); }

private:
    // `riders` counts appearances, one per rider and match, while `wins` counts matches won; Table
    // divides both by the number of matches.
    struct Tally {
        std::string colour, breed;
        long wins = 0, riders = 0;
    };
    long n_ = 0;
    std::size_t slots_ = 0;
    std::map<long, Tally> bySlot_;
    std::map<std::string, Tally> byBreed_;
    std::vector<double> winnerScores_, margins_;
    double knockOuts_ = 0, points_ = 0, propsLeft_ = 0, propsAtStart_ = 0;
    long bestStreak_ = 0;
    std::string bestStreakAt_;
    bool withEvents_ = false;
    double smashes_ = 0, smashPoints_ = 0;
    std::map<std::string, long> upgrades_;
    DesignTally design_;
};
}  // namespace

// Goes over the rows twice, first for the largest roster, so that the header and the rows have the
// same number of columns.
std::string ResultsCsv(const std::vector<nlohmann::json>& results) {
    std::size_t slots = 0;
    for (const auto& r : results) slots = std::max(slots, r.value("riders", nlohmann::json::array()).size());
    std::string out = CsvHeader(slots);
    for (const auto& r : results) out += CsvRow(r, slots);
    return out;
}

std::string ResultsJsonLines(const std::vector<nlohmann::json>& results) {
    std::string out;
    for (const auto& r : results) out += JsonLine(r);
    return out;
}

// The Wilson score interval at 95 %. It keeps a useful width at the edges, where the plain
// interval around p shrinks to nothing: 0 wins of 10 give 0 to about 0.278, and 5 of 10 give about
// 0.237 to 0.763. Without matches the answer is the whole range from 0 to 1.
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
    // Clamped because rounding can push an end slightly outside 0 to 1.
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

std::string SummaryTable(const std::vector<nlohmann::json>& results) {
    StudyTally tally;
    for (const auto& r : results) tally.Add(r);
    return tally.Table();
}

namespace {
class Progress {
public:
    // Descriptor 2 is standard error: a terminal gets a bar redrawn in place, anything else gets
    // plain lines.
    explicit Progress(long total) : total_(total), terminal_(::isatty(2) == 1), start_(std::chrono::steady_clock::now()) {}
    void Update(long done) {
        // Nothing is shown for an empty study, and the divisions by total_ below depend on this
        // test.
        if (total_ <= 0) return;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
        if (terminal_) {
            constexpr int kWidth = 30;
            // Whole-number division rounds down: 50 of 200 matches fill 30 * 50 / 200 = 7 of the
            // 30 places.
            const int filled = static_cast<int>(kWidth * done / total_);
            // Assumes that the rest goes at the average rate so far; 0 while no rate is known.
            const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
            std::fprintf(stderr, "\r  [%s%s] %3ld %%  %ld/%ld matches  %.1f/s  %.0f s left ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(kWidth - filled), '-').c_str(), 100 * done / total_, done, total_, rate, left);
            if (done == total_) std::fputc('\n', stderr);
        } else {
            // A plain line at every tenth, for logs.
            const long tenth = 10 * done / total_;
            // lastTenth_ starts at 0, so the first call with nothing done prints no line. A jump
            // over several tenths prints one line, for the latest.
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

// Runs Debian's python3 (the one its matplotlib and scipy packages serve) on the packed lab
// script, without a shell: folders and values are arguments. The script's exit code, or 127
// when no python3 could be started.
int RunLabScript(const std::vector<std::string>& args) {
#if TILTYARD_HAS_PROCESSES
    // The script travels through this pipe to the interpreter's standard input, so it needs no
    // file on disk; the single dash among the arguments tells python3 to read it from there.
    int fds[2];
    if (::pipe(fds) != 0) return 127;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[1]);
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        std::vector<char*> argv{const_cast<char*>("python3"), const_cast<char*>("-")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // An exec call returns just when it fails, so the search through PATH is reached when the
        // fixed path has no interpreter or cannot be run, and 127 when that fails too.
        if (::access("/usr/bin/python3", X_OK) == 0) ::execv("/usr/bin/python3", argv.data());
        ::execvp("python3", argv.data());
        ::_exit(127);
    }
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return 127;
    }
    const std::string_view script = BalancePlotsScript();
    std::size_t sent = 0;
    while (sent < script.size()) {
        const ssize_t n = ::write(fds[1], script.data() + sent, script.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    // The write end is closed by now, which gives the interpreter its end of file; it would
    // otherwise wait for more script, and waitpid would not return.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 126 stands for a script that was ended by a signal and so has no exit code of its own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
#else
    (void)args;
    return 127;
#endif
}

// The folder alone is the script's plotting form; the other callers put a word such as check,
// compare or rate first.
bool DrawPlots(const std::string& dir, std::string& error) {
    const int code = RunLabScript({dir});
    if (code == 0) return true;
    error = code == 127 ? "no plots: python3 is not installed (scripts/install-deps.sh installs it with matplotlib)"
                        : "no plots: the plotting script failed (is python3-matplotlib installed? scripts/install-deps.sh installs it)";
    return false;
}

std::string PartialRowsFile(const std::filesystem::path& dir, int index) {
    return (dir / ("matches.partial." + std::to_string(index) + ".jsonl")).string();
}
std::vector<std::string> PartialRowsFiles(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    // Stops at the first missing number, so the files must run from 1 without a gap. PlayStudy
    // keeps to this by numbering a new file one past the count of those found.
    for (int i = 1; i < 10000; ++i) {
        std::error_code ec;
        if (!std::filesystem::exists(PartialRowsFile(dir, i), ec)) break;
        files.push_back(PartialRowsFile(dir, i));
    }
    return files;
}

// A large file written as a temporary beside it and renamed over it once whole.
class StreamedFile {
public:
    // The process id in the temporary name keeps two processes that write to the same path apart.
    // After a failed open file_ is null, Write and Commit return false, and Error holds the
    // reason.
    explicit StreamedFile(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp-" + std::to_string(::getpid())) {
        file_ = std::fopen(temp_.c_str(), "wb");
        if (!file_) error_ = "cannot write " + path_ + ": " + SystemReason();
    }
    ~StreamedFile() {
        if (file_) std::fclose(file_);
        // Without a commit the temporary is removed, and a file already at the final path stays as
        // it was.
        if (!committed_) std::remove(temp_.c_str());
    }
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;
    bool Write(std::string_view text) {
        if (!file_) return false;
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
            if (error_.empty()) error_ = "cannot write " + path_ + ": " + SystemReason();
            return false;
        }
        return true;
    }
    // fsync comes before the rename, so the final name does not point at data that has not reached
    // the disk. An error left by an earlier Write also prevents the rename, even if the flush
    // works. An open file is closed by this call whatever it returns, so nothing can be written
    // afterwards.
    bool Commit() {
        if (!file_) return false;
        const bool flushed = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
        if (!flushed && error_.empty()) error_ = "cannot write " + path_ + ": " + SystemReason();
        std::fclose(file_);
        file_ = nullptr;
        if (!flushed || !error_.empty()) return false;
        if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
            error_ = "cannot write " + path_ + ": " + SystemReason();
            return false;
        }
        committed_ = true;
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    std::string path_, temp_, error_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

// Reads rows from files each sorted by seed, in seed order across them; a line that is not a
// whole row (the tail a killed study left, or anything a file handed to a merge may hold) is
// passed over, and a seed only once. A file that cannot be opened stops it: Error() says why.
class RowMerger {
public:
    // Opens the files and reads the first good row of each, so that Next has one candidate per
    // file. When one cannot be opened the rest are dropped too and Next returns false at once,
    // which looks like an ordinary end; callers have to ask Error() first.
    explicit RowMerger(const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            inputs_.push_back({std::make_unique<RowsFile>(), nlohmann::json(), false});
            std::string why;
            if (!inputs_.back().file->Open(f, why, code_)) {
                error_ = "cannot read " + CleanForDisplay(f, 300) + ": " + why;
                inputs_.clear();
                return;
            }
            Advance(inputs_.back());
        }
    }
    const std::string& Error() const { return error_; }
    int Code() const { return code_; }
    // False at the end.
    bool Next(nlohmann::json& row) {
        while (true) {
            // Picks the input with the lowest seed; on a tie the strict comparison keeps the
            // earlier file. With 3, 8 in one file and 3, 5 in another the result is 3, 5, 8, the
            // second 3 being dropped below.
            Input* best = nullptr;
            for (Input& in : inputs_)
                if (in.has && (!best || SeedOf(in.row) < SeedOf(best->row))) best = &in;
            if (!best) return false;
            row = std::move(best->row);
            Advance(*best);
            const std::uint64_t seed = SeedOf(row);
            // Drops a seed already given, and also one below the last, which a file out of order
            // may bring. `any_` is there for the first row: last_ starts at 0, so seed 0 would
            // otherwise count as already given.
            if (any_ && seed <= last_) continue;
            any_ = true;
            last_ = seed;
            return true;
        }
    }
    long Broken() const { return broken_; }

private:
    // `row` is valid while `has` is true; an input at its end stays in the list with `has` false.
    struct Input {
        std::unique_ptr<RowsFile> file;
        nlohmann::json row;
        bool has;
    };
    // Goes on to the next line that ParseRow accepts and counts the ones it refuses.
    void Advance(Input& in) {
        in.has = false;
        std::string line;
        while (in.file->NextLine(line)) {
            if (auto row = ParseRow(line)) {
                in.row = std::move(*row);
                in.has = true;
                return;
            }
            ++broken_;
        }
    }
    std::vector<Input> inputs_;
    std::uint64_t last_ = 0;
    bool any_ = false;
    long broken_ = 0;
    std::string error_;
    int code_ = 0;
};

// What a study is: its tuning and its seeds (a shard's and the whole study's).
struct StudyPlan {
    // A null tuning means that none was given. `seeds` is what this run plays and `whole` the
    // study it belongs to; without shards the two are equal, and `shards` is then 0.
    nlohmann::json tuning;
    SeedRange seeds, whole;
    int shard = 0, shards = 0;
};

nlohmann::json SeedsJson(const SeedRange& s) { return {{"first", s.first}, {"last", s.last}}; }

// The document as it stands before the first match, with complete false; PlayStudy stores it as
// study.partial.json, and FinishStudy fills in the end and writes it as study.json. The shard key
// is present but null when the study is not split.
nlohmann::json StudyJson(const StudyPlan& s, int jobs, bool plots, const std::string& started) {
    nlohmann::json j;
    j["schemaVersion"] = kStudySchemaVersion;
    j["buildId"] = BuildId();
    j["commit"] = BuildCommit();
    j["programHash"] = ProgramHash();
    j["tuning"] = s.tuning;
    j["seeds"] = SeedsJson(s.seeds);
    j["study"] = SeedsJson(s.whole);
    j["shard"] = s.shards > 0 ? nlohmann::json(std::to_string(s.shard) + "/" + std::to_string(s.shards)) : nlohmann::json();
    j["options"] = {{"jobs", jobs}, {"plots", plots}};
    // Named only for a mode other than the arena, so an arena study reads as it always has.
    if (!StudyMode().empty() && StudyMode() != content::kArenaSceneName) j["options"]["mode"] = StudyMode();
    j["startedAt"] = started;
    j["endedAt"] = nullptr;
    j["complete"] = false;
    j["failedSeeds"] = nlohmann::json::array();
    return j;
}

// Fails when either end cannot be read or the two are out of order, so a caller can subtract first
// from last without wrapping.
bool ReadSeeds(const nlohmann::json& j, const char* key, SeedRange& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) return false;
    std::string error;
    const JsonField f{*it, &error};
    return f.Unsigned("first", out.first, true) && f.Unsigned("last", out.last, true) && out.first <= out.last;
}

std::string Range(const SeedRange& s) { return std::to_string(s.first) + " to " + std::to_string(s.last); }

// Null clears the tuning, so what an earlier study of the same command left active does not carry
// over.
bool ApplyTuning(const nlohmann::json& tuning, std::string& error) {
    if (tuning.is_null()) {
        content::ClearArenaTuning();
        return true;
    }
    return content::UseArenaTuning(tuning, error);
}

// Writes the whole study from its rows: matches.jsonl, matches.csv, summary.txt, then study.json
// (last, so a folder with it holds a whole study), then the plots. The rows are read twice, not
// held. 0, or the exit code after a line on standard error.
int FinishStudy(const std::filesystem::path& dir, nlohmann::json study, const std::vector<std::string>& rows, bool plots,
                const std::string& workersLine, bool strict) {
    const std::string name = dir.string();
    // The first pass checks the rows and gathers the tally before anything in the folder is
    // touched, so a refusal up to the count check leaves an earlier study there as it was. It also
    // finds the number of slots, which the csv header needs before the first row is written.
    StudyTally tally;
    {
        RowMerger merger(rows);
        if (!merger.Error().empty()) {
            std::fprintf(stderr, "tiltyard simulate: %s\n", merger.Error().c_str());
            return merger.Code();
        }
        nlohmann::json row;
        while (merger.Next(row)) {
            // Merge asks for the strict check because its rows come from the folders of other
            // studies; PlayStudy passes false for the rows of its own folder.
            if (strict && JsonWholeNumber(row.value("schemaVersion", nlohmann::json()), 0, 1 << 20) != kStudySchemaVersion) {
                std::fprintf(stderr, "tiltyard simulate: the row of seed %s has another schema version than %d\n", Whole(row, "seed").c_str(),
                             kStudySchemaVersion);
                return 2;
            }
            tally.Add(row);
        }
    }
    SeedRange seeds;
    if (!ReadSeeds(study, "seeds", seeds) || !CountableSeeds(seeds)) {
        std::fprintf(stderr, "tiltyard simulate: the study names no seeds it can play\n");
        return 2;
    }
    // Both ends are included, hence the 1: seeds 100 to 109 need ten rows. RowMerger gives a seed
    // once, so repeated rows cannot make up for absent ones.
    const std::uint64_t expected = seeds.last - seeds.first + 1;
    if (static_cast<std::uint64_t>(tally.Matches()) != expected) {
        std::fprintf(stderr, "tiltyard simulate: %ld rows for the %llu seeds %s\n", tally.Matches(), static_cast<unsigned long long>(expected),
                     Range(seeds).c_str());
        return 2;
    }
    StreamedFile jsonl((dir / "matches.jsonl").string()), csv((dir / "matches.csv").string());
    bool good = jsonl.Error().empty() && csv.Error().empty() && csv.Write(CsvHeader(tally.Slots()));
    {
        // A new merger, since the first one has read its files to the end.
        RowMerger merger(rows);
        good = good && merger.Error().empty();
        nlohmann::json row;
        while (good && merger.Next(row)) good = jsonl.Write(JsonLine(row)) && csv.Write(CsvRow(row, tally.Slots()));
    }
    const std::string summary = "Balance lab: " + std::to_string(tally.Matches()) + " matches (seeds " + Range(seeds) + ")\n" + tally.Table();
    std::string error;
    std::error_code ec;
    // From here the folder holds no whole study until study.json is back.
    std::filesystem::remove(dir / "study.json", ec);
    study["endedAt"] = Now();
    study["complete"] = true;
    study["matches"] = tally.Matches();
    good = good && jsonl.Commit() && csv.Commit();
    if (!good || !WriteTextFileAtomic((dir / "summary.txt").string(), summary, &error) ||
        !WriteTextFileAtomic((dir / "metrics.json").string(), tally.Metrics().dump(2) + "\n", &error) ||
        !WriteTextFileAtomic((dir / "study.json").string(), study.dump(2) + "\n", &error)) {
        // An empty `error` here means that one of the two streamed files failed, and those keep
        // their own reason.
        if (error.empty()) error = !jsonl.Error().empty() ? jsonl.Error() : csv.Error();
        std::fprintf(stderr, "tiltyard simulate: %s\n", CleanForDisplay(error, 1000).c_str());
        return 1;
    }
    // The partial rows go after study.json is in place, so a stop before this point can still be
    // resumed from them.
    for (const std::string& f : PartialRowsFiles(dir)) std::filesystem::remove(f, ec);
    std::filesystem::remove(dir / "study.partial.json", ec);
    // On screen the workers' line takes the place of the summary's first line; summary.txt keeps
    // the plain one and so holds no timings.
    std::fputs(workersLine.empty() ? summary.c_str() : (workersLine + "\n" + tally.Table()).c_str(), stdout);
    std::fflush(stdout);
    for (const char* plot : kPlotFiles) std::filesystem::remove(dir / plot, ec);
    if (!plots) {
        std::printf("Results in %s: study.json, summary.txt, metrics.json, matches.csv, matches.jsonl\n", CleanForDisplay(name, 300).c_str());
        return 0;
    }
    // A failed drawing is a warning and the exit code stays 0, because the figures themselves are
    // written.
    if (!DrawPlots(name, error)) {
        std::fprintf(stderr, "tiltyard simulate: warning: %s; the results are written\n", CleanForDisplay(error, 1000).c_str());
        std::printf("Results in %s: study.json, summary.txt, metrics.json, matches.csv, matches.jsonl\n", CleanForDisplay(name, 300).c_str());
        return 0;
    }
    std::printf("Results and plots in %s: study.json, summary.txt, metrics.json, matches.csv, matches.jsonl, win_share.png, winner_scores.png, "
                "knockouts_per_minute.png, props_standing.png, winner_margin.png, knockout_map.png, score_lead.png, leader_wins.png\n",
                CleanForDisplay(name, 300).c_str());
    return 0;
}

std::string WorkersLine(long played, const SeedRange& seeds, int workers, double seconds) {
    char line[256];
    // After a resume `played` can be less than the range, and the line then reads like 40 of 100
    // matches.
    const std::uint64_t all = seeds.last - seeds.first + 1;
    const std::string count = static_cast<std::uint64_t>(played) == all ? std::to_string(played) + " matches"
                                                                         : std::to_string(played) + " of " + std::to_string(all) + " matches";
    std::snprintf(line, sizeof line, "Balance lab: %s (seeds %llu to %llu) on %d workers in %.1f s, %.2f matches/s", count.c_str(),
                  static_cast<unsigned long long>(seeds.first), static_cast<unsigned long long>(seeds.last), workers, seconds,
                  seconds > 0 ? static_cast<double>(played) / seconds : 0.0);
    return line;
}

// Plays a study (or the seeds of it not yet in `dir`'s partial rows, when resuming) and writes
// it into `dir` (empty: the summary alone). The exit code.
int PlayStudy(const StudyPlan& plan, const std::string& outDir, int jobs, bool plots, bool resume, nlohmann::json study) {
    // The exit code is 0 for a whole study, 2 when the tuning or the folder is refused before
    // play, and 1 when matches failed or the run stopped; otherwise it is that of FinishStudy or
    // of the reader that failed.
    std::string error;
    if (!ApplyTuning(plan.tuning, error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", CleanForDisplay(error, 1000).c_str());
        return 2;
    }
    const std::filesystem::path dir = outDir;
    std::set<std::uint64_t> done;
    std::vector<std::string> rows;
    std::FILE* sink = nullptr;
    std::string sinkName;
    if (!outDir.empty()) {
        if (!EnsureDirectory(outDir)) {
            std::fprintf(stderr, "tiltyard simulate: cannot make the folder '%s'\n", CleanForDisplay(outDir, 300).c_str());
            return 2;
        }
        std::error_code ec;
        if (resume) {
            rows = PartialRowsFiles(dir);
            // The rows on disk decide which seeds to skip, not the study file. A last line that
            // was cut off does not parse, so its seed is played again.
            RowMerger merger(rows);
            if (!merger.Error().empty()) {
                std::fprintf(stderr, "tiltyard simulate: %s\n", merger.Error().c_str());
                return merger.Code();
            }
            nlohmann::json row;
            while (merger.Next(row)) {
                const std::uint64_t seed = SeedOf(row);
                if (seed >= plan.seeds.first && seed <= plan.seeds.last) done.insert(seed);
            }
        } else {
            // A new study clears the rows of an earlier one; a later resume would otherwise take
            // in any file whose number follows on.
            for (const std::string& f : PartialRowsFiles(dir)) std::filesystem::remove(f, ec);
        }
        // The folder is tried before the first match: a study that cannot keep its rows never starts.
        if (!WriteTextFileAtomic((dir / "study.partial.json").string(), study.dump(2) + "\n", &error)) {
            std::fprintf(stderr, "tiltyard simulate: %s\n", CleanForDisplay(error, 1000).c_str());
            return 2;
        }
        // A resume writes to a file of its own: with files 1 and 2 found, it opens 3. The earlier
        // ones are left alone, so a cut-off last line in one of them cannot run into a new row.
        sinkName = PartialRowsFile(dir, static_cast<int>(rows.size()) + 1);
        sink = std::fopen(sinkName.c_str(), "wb");
        if (!sink) {
            std::fprintf(stderr, "tiltyard simulate: cannot write %s: %s\n", CleanForDisplay(sinkName, 300).c_str(), SystemReason().c_str());
            return 2;
        }
        rows.push_back(sinkName);
    }

    // The range includes both ends, less the seeds found on disk. When nothing is left, a resume
    // skips RunStudy and goes on to FinishStudy.
    const long toPlay = static_cast<long>(plan.seeds.last - plan.seeds.first + 1) - static_cast<long>(done.size());
    // This figure is for the message; the run is given `jobs` itself, and RunStudy starts no more
    // workers than there are seeds to play.
    const int workers = static_cast<int>(std::max<long>(1, std::min<long>(jobs, toPlay)));
    const auto start = std::chrono::steady_clock::now();
    Progress progress(toPlay);
    StudyTally tally;
    std::vector<std::uint64_t> failed;
    long played = 0;
    StudyRun run;
    run.jobs = jobs;
    run.seeds = plan.seeds;
    run.skip = [&](std::uint64_t seed) { return done.count(seed) > 0; };
    // The total that RunStudy passes is dropped, as Progress was given the same number above.
    run.progress = [&](long d, long) { progress.Update(d); };
    run.row = [&](std::uint64_t seed, const nlohmann::json& r) {
        // Returning true lets the study go on after a failed match; with a folder, the seed is
        // listed in study.partial.json at the end.
        if (r.is_null()) {
            std::fprintf(stderr, "tiltyard simulate: the match with seed %llu could not be played to its end\n", static_cast<unsigned long long>(seed));
            failed.push_back(seed);
            return true;
        }
        ++played;
        // Without a folder there is no file to read the rows back from, so they are tallied as
        // they come. With one, FinishStudy does the tally from the files.
        if (!sink) {
            tally.Add(r);
            return true;
        }
        // Each row is on disk as its match ends: a study stopped at any point keeps what it played.
        const std::string line = JsonLine(r);
        // The flush hands the row to the system, so it outlives a kill of this process. Returning
        // false makes RunStudy stop and kill its workers.
        if (std::fwrite(line.data(), 1, line.size(), sink) != line.size() || std::fflush(sink) != 0) {
            error = "cannot write " + sinkName + ": " + SystemReason();
            return false;
        }
        return true;
    };
    const bool ran = toPlay <= 0 || RunStudy(run, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A failed write may show up only at fclose. It is recorded just when the run itself went
    // well, so it does not replace an earlier reason.
    if (sink && std::fclose(sink) != 0 && ran) error = "cannot write " + sinkName + ": " + SystemReason();
    if (ran && failed.empty() && error.empty()) {
        if (!sink) {
            std::printf("%s\n", WorkersLine(played, plan.seeds, workers, seconds).c_str());
            std::fputs(tally.Table().c_str(), stdout);
            return 0;
        }
        return FinishStudy(dir, study, rows, plots, WorkersLine(played, plan.seeds, workers, seconds), false);
    }
    if (!error.empty()) std::fprintf(stderr, "tiltyard simulate: %s\n", CleanForDisplay(error, 1000).c_str());
    if (!failed.empty())
        std::fprintf(stderr, "tiltyard simulate: %zu of %ld matches could not be played to their end\n", failed.size(), toPlay);
    // Writes the partial file again with the end time and the failed seeds. A failure here is
    // ignored: the version from before the first match already holds what a resume reads.
    if (sink) {
        study["endedAt"] = Now();
        for (std::uint64_t s : failed) study["failedSeeds"].push_back(s);
        std::string ignored;
        WriteTextFileAtomic((dir / "study.partial.json").string(), study.dump(2) + "\n", &ignored);
        std::fprintf(stderr, "tiltyard simulate: the study in %s is partial (study.partial.json); tiltyard simulate --resume %s plays the rest\n",
                     CleanForDisplay(outDir, 300).c_str(), CleanForDisplay(outDir, 300).c_str());
    } else if (played > 0) {
        std::fputs(tally.Table().c_str(), stdout);
    }
    return 1;
}

// The tuning and the seeds come from the stored study; just jobs and plots are taken from the
// command line.
int Resume(const StudyOptions& options) {
    const std::filesystem::path dir = options.resumeDir;
    const std::string shown = CleanForDisplay(options.resumeDir, 300);
    std::error_code ec;
    // A folder that has the partial file is resumed even if a study.json lies beside it, since the
    // partial one marks a study that has not been finished.
    if (!std::filesystem::exists(dir / "study.partial.json", ec) && std::filesystem::exists(dir / "study.json", ec)) {
        std::printf("The study in %s is whole: nothing to play.\n", shown.c_str());
        return 0;
    }
    std::string error;
    int code = 2;
    StudyFile study;
    if (!ReadStudyFile((dir / "study.partial.json").string(), study, error, code)) {
        std::fprintf(stderr, "tiltyard simulate: no study to resume in '%s' (study.partial.json: %s)\n", shown.c_str(), CleanForDisplay(error, 1000).c_str());
        return code;
    }
    StudyPlan plan;
    plan.tuning = study.tuning;
    plan.seeds = study.seeds;
    plan.whole = study.whole;
    // Rows of two builds are not mixed in one study, as matches may play out differently between
    // them.
    if (study.buildId != BuildId()) {
        std::fprintf(stderr, "tiltyard simulate: the study in '%s' was played by another build (%s; this is %s)\n", shown.c_str(),
                     CleanForDisplay(study.buildId, 80).c_str(), BuildId().c_str());
        return 2;
    }
    if (study.schemaVersion != kStudySchemaVersion) {
        std::fprintf(stderr, "tiltyard simulate: the study in '%s' has another schema version\n", shown.c_str());
        return 2;
    }
    // A study of another mode goes on in that mode.
    if (const auto& kept = study.document.value("options", nlohmann::json::object()); kept.is_object() && kept.contains("mode") && kept["mode"].is_string())
        if (const content::ModeEntry* mode = content::FindMode(kept["mode"].get<std::string>())) StudyMode() = mode->name;
    nlohmann::json resumed = study.document;
    // Failed seeds have no row and are played again, so the list starts empty.
    resumed["failedSeeds"] = nlohmann::json::array();
    if (!resumed["options"].is_object()) resumed["options"] = nlohmann::json::object();
    resumed["options"]["jobs"] = options.jobs;
    resumed["options"]["plots"] = options.plots;
    return PlayStudy(plan, options.resumeDir, options.jobs, options.plots, true, resumed);
}

// Joins whole studies whose seeds follow one another. The parts may be shards or plain studies, in
// any order on the command line. The parts' study files are checked before the output folder is
// made; FinishStudy then reads the rows straight from each part's matches.jsonl.
int Merge(const StudyOptions& options) {
    struct Part {
        std::string dir;
        StudyFile study;
        SeedRange seeds, whole;
    };
    std::vector<Part> parts;
    for (const std::string& d : options.mergeDirs) {
        std::string error;
        int code = 2;
        StudyFile study;
        const std::string shown = CleanForDisplay(d, 300);
        const std::filesystem::path file = std::filesystem::path(d) / "study.json";
        if (!ReadStudyFile(file.string(), study, error, code)) {
            std::fprintf(stderr, "tiltyard simulate: the part '%s' is not a whole study (study.json: %s)\n", shown.c_str(), CleanForDisplay(error, 1000).c_str());
            // A folder without one holds no whole study (an unfinished one, say): refused, not unread.
            std::error_code ec;
            // symlink_status looks at the name itself, so a link that leads nowhere counts as
            // present and gives the reader's code.
            return std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found ? 2 : code;
        }
        if (!study.complete) {
            std::fprintf(stderr, "tiltyard simulate: the part '%s' is not a whole study (its study.json does not say complete)\n", shown.c_str());
            return 2;
        }
        parts.push_back(Part{shown, study, study.seeds, study.whole});
        parts.back().dir = d;
    }
    // Refers to the front of the vector and not to a certain part: up to the sort it is the part
    // given first, after it the one with the lowest seeds.
    const Part& first = parts.front();
    for (const Part& p : parts) {
        const char* other = p.study.schemaVersion != first.study.schemaVersion ? "schema version"
                            : p.study.buildId != first.study.buildId         ? "build"
                            : p.study.tuning != first.study.tuning           ? "tuning"
                                                                             : nullptr;
        if (other) {
            std::fprintf(stderr, "tiltyard simulate: the part '%s' has another %s than '%s'\n", CleanForDisplay(p.dir, 300).c_str(), other,
                         CleanForDisplay(first.dir, 300).c_str());
            return 2;
        }
    }
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.seeds.first < b.seeds.first; });
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const Part &a = parts[i - 1], &b = parts[i];
        // Once sorted, neighbours are enough to compare: 0 to 99 beside 50 to 149 overlap, and 0
        // to 99 beside 120 to 149 leave 100 to 119 in no part. With overlap ruled out first,
        // adding 1 to the earlier end below cannot wrap.
        if (b.seeds.first <= a.seeds.last) {
            std::fprintf(stderr, "tiltyard simulate: the parts '%s' and '%s' overlap (seeds %s and %s)\n", CleanForDisplay(a.dir, 300).c_str(), CleanForDisplay(b.dir, 300).c_str(),
                         Range(a.seeds).c_str(), Range(b.seeds).c_str());
            return 2;
        }
        if (b.seeds.first != a.seeds.last + 1) {
            std::fprintf(stderr, "tiltyard simulate: seeds %s are in no part (a gap between '%s' and '%s')\n",
                         Range({a.seeds.last + 1, b.seeds.first - 1}).c_str(), CleanForDisplay(a.dir, 300).c_str(),
                         CleanForDisplay(b.dir, 300).c_str());
            return 2;
        }
    }
    SeedRange all{parts.front().seeds.first, parts.back().seeds.last};
    // Shards say which study they are parts of: all of it must be there.
    const SeedRange whole = first.whole;
    // As soon as one of the two is a shard, their whole ranges must agree. Plain studies have no
    // larger study to belong to and may be joined as they are.
    for (const Part& p : parts)
        if ((!p.study.shard.empty() || !first.study.shard.empty()) &&
            (p.whole.first != whole.first || p.whole.last != whole.last)) {
            std::fprintf(stderr, "tiltyard simulate: the part '%s' is of another study (seeds %s, not %s)\n", CleanForDisplay(p.dir, 300).c_str(), Range(p.whole).c_str(),
                         Range(whole).c_str());
            return 2;
        }
    // With gaps and overlaps ruled out, comparing the outer ends is enough to find that the first
    // or last shard is absent.
    if (!first.study.shard.empty() && (all.first != whole.first || all.last != whole.last)) {
        std::fprintf(stderr, "tiltyard simulate: the parts hold seeds %s of the study's %s: a part is missing\n", Range(all).c_str(),
                     Range(whole).c_str());
        return 2;
    }
    // The earliest start among the parts, found by text order, which suits the form Now writes.
    std::string started = first.study.startedAt;
    for (const Part& p : parts) started = std::min(started, p.study.startedAt);
    StudyPlan plan;
    plan.tuning = first.study.tuning;
    plan.seeds = plan.whole = all;
    nlohmann::json study = StudyJson(plan, first.study.jobs, options.plots, started);
    // The parts' build played the matches; this one only merged them.
    study["buildId"] = first.study.buildId;
    study["commit"] = first.study.commit;
    study["programHash"] = first.study.programHash;
    study["mergedBy"] = {{"buildId", BuildId()}, {"commit", BuildCommit()}, {"programHash", ProgramHash()}};
    study["parts"] = nlohmann::json::array();
    std::vector<std::string> rows;
    for (const Part& p : parts) {
        study["parts"].push_back({{"folder", p.dir}, {"seeds", SeedsJson(p.seeds)}});
        rows.push_back((std::filesystem::path(p.dir) / "matches.jsonl").string());
    }
    if (!EnsureDirectory(options.outDir)) {
        std::fprintf(stderr, "tiltyard simulate: cannot make the folder '%s'\n", CleanForDisplay(options.outDir, 300).c_str());
        return 2;
    }
    // Passes no workers' line, as nothing was played, and asks for the strict check of the rows.
    return FinishStudy(options.outDir, study, rows, options.plots, "", true);
}

// A tuning is a regular file or a pipe the designer's shell made (`--tuning <(...)`); a pipe
// that says nothing for a while is refused rather than waited on for ever.
std::optional<std::string> ReadTuningText(const std::string& file, std::string& error) {
#if TILTYARD_HAS_PROCESSES
    struct stat st {};
    // A dash and anything that is not a pipe go to ReadBoundedText below.
    if (file != "-" && ::stat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        // With O_NONBLOCK the open returns even when nobody has the other end open, and read
        // cannot hang; poll does the waiting.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = SystemReason();
            return std::nullopt;
        }
        std::string text;
        char buffer[65536];
        while (true) {
            pollfd p{fd, POLLIN, 0};
            // The ten seconds start again with each wait, so a slow writer that keeps sending is
            // read to its end.
            if (::poll(&p, 1, 10'000) <= 0) {
                error = "the pipe sent nothing for 10 s";
                break;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // Nothing was lost in these cases, so it goes back to poll.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // 0 is the end of the pipe and returns the text, a negative result returns the reason.
            // The breaks for a silent or too large pipe leave the loop for the close after it.
            if (n <= 0) {
                ::close(fd);
                if (n < 0) {
                    error = SystemReason();
                    return std::nullopt;
                }
                return text;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > kTuningBytes) {
                error = "larger than " + std::to_string(kTuningBytes) + " bytes";
                break;
            }
        }
        ::close(fd);
        return std::nullopt;
    }
#endif
    return ReadBoundedText(file, kTuningBytes, &error);
}

// Reads a tuning file once (a pipe cannot be read twice) and checks it; the accepted values.
std::optional<nlohmann::json> ReadTuning(const std::string& file) {
    // There are three outcomes: no file name gives JSON null, a refused file gives nullopt after a
    // line on standard error, and a good one gives the values as the game accepted them. A good
    // file also leaves its tuning active.
    if (file.empty()) return nlohmann::json();
    std::string error;
    const auto text = ReadTuningText(file, error);
    if (!text) {
        std::fprintf(stderr, "tiltyard simulate: cannot read the tuning file '%s'%s%s\n", CleanForDisplay(file, 300).c_str(), error.empty() ? "" : ": ",
                     CleanForDisplay(error, 1000).c_str());
        return std::nullopt;
    }
    if (!content::UseArenaTuningText(*text, error)) {
        std::fprintf(stderr, "tiltyard simulate: the tuning file '%s': %s\n", CleanForDisplay(file, 300).c_str(), CleanForDisplay(error, 1000).c_str());
        return std::nullopt;
    }
    return content::ArenaTuningValues();
}

StudyPlan PlanOf(const StudyOptions& o, const nlohmann::json& tuning) {
    StudyPlan s;
    s.tuning = tuning;
    s.seeds = StudySeeds(o);
    // The same options without the shard give the whole study: shard 2/3 of 10 matches from seed
    // 100 plans 103 to 105 out of 100 to 109.
    StudyOptions whole = o;
    whole.shards = 0;
    s.whole = StudySeeds(whole);
    s.shard = o.shard;
    s.shards = o.shards;
    return s;
}

// False (after one line) when the lab script cannot import what `purpose` needs: checked
// before any match is played, so nothing is played for nothing.
bool LabModules(const std::string& purpose, const std::vector<std::string>& modules) {
    std::vector<std::string> args{"check", purpose};
    args.insert(args.end(), modules.begin(), modules.end());
    // Code 127 gets its message here because no script ran that could give one; for other codes
    // this function prints nothing itself.
    const int code = RunLabScript(args);
    if (code == 0) return true;
    if (code == 127) std::fprintf(stderr, "tiltyard simulate: %s needs python3 (scripts/install-deps.sh installs it)\n", purpose.c_str());
    return false;
}

// A finished study folder (its study.json complete), as --compare takes one.
bool IsStudyFolder(const std::string& path) {
    std::error_code ec;
    // Looks for the file alone; Compare reads it and checks that it says complete.
    return std::filesystem::is_directory(path, ec) && std::filesystem::exists(std::filesystem::path(path) / "study.json", ec);
}

// Plays the arms that are tunings, takes finished folders as they stand, and has the lab script
// compare the lot. The first study that fails ends the command with its code.
int Compare(const StudyOptions& o) {
    std::vector<std::string> modules{"scipy"};
    if (o.plots) modules.emplace_back("matplotlib");
    if (!LabModules("--compare", modules)) return 2;
    const std::filesystem::path dir = o.outDir;
    // Arms: folders as they are, tunings read (and refused) before any match is played.
    std::vector<std::pair<std::string, std::optional<nlohmann::json>>> arms;
    // An arm without a tuning is a finished folder. The arms keep the order of the command line,
    // which gives them their letters.
    for (const std::string& arg : o.compare) {
        if (IsStudyFolder(arg)) {
            std::string error;
            StudyFile study;
            int code = 0;
            if (!ReadStudyFile((std::filesystem::path(arg) / "study.json").string(), study, error, code) || !study.complete) {
                std::fprintf(stderr, "tiltyard simulate: '%s' holds no whole study to compare (%s)\n", CleanForDisplay(arg, 300).c_str(),
                             error.empty() ? "its study.json does not say complete" : CleanForDisplay(error, 1000).c_str());
                return 2;
            }
            arms.emplace_back(arg, std::nullopt);
            continue;
        }
        const auto tuning = ReadTuning(arg);
        if (!tuning) return 2;
        // ParseStudyOptions lets --compare pass without --matches, so the count is asked for here,
        // once an argument turns out to be a tuning.
        if (o.matches < 1) {
            std::fprintf(stderr, "tiltyard simulate: --compare plays the tuning '%s': say how many matches with --matches N\n", CleanForDisplay(arg, 300).c_str());
            return 2;
        }
        arms.emplace_back(arg, *tuning);
    }
    if (!EnsureDirectory(o.outDir)) {
        std::fprintf(stderr, "tiltyard simulate: cannot make the folder '%s'\n", o.outDir.c_str());
        return 2;
    }
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < arms.size(); ++i) {
        // Letters for the first 26, then arm27 and so on. The same name is the folder of an arm
        // that is played here.
        const std::string name = i < 26 ? std::string(1, static_cast<char>('A' + i)) : "arm" + std::to_string(i + 1);
        if (!arms[i].second) {
            std::printf("Study %s: the study in %s\n", name.c_str(), arms[i].first.c_str());
            folders.push_back(arms[i].first);
            continue;
        }
        std::printf("Study %s: %s\n", name.c_str(), arms[i].first.c_str());
        const StudyPlan plan = PlanOf(o, *arms[i].second);
        const std::string folder = (dir / name).string();
        // PlayStudy applies the plan's own tuning, so it does not matter which one the reading
        // above left active.
        const int code = PlayStudy(plan, folder, o.jobs, o.plots, false, StudyJson(plan, o.jobs, o.plots, Now()));
        if (code != 0) return code;
        folders.push_back(folder);
    }
    std::vector<std::string> args{"compare", o.outDir, Fixed(o.detect, 6), o.plots ? "1" : "0"};
    args.insert(args.end(), folders.begin(), folders.end());
    if (RunLabScript(args) != 0) {
        std::fprintf(stderr, "tiltyard simulate: the comparison failed\n");
        return 1;
    }
    if (o.plots) std::printf("Comparison in %s: compare.txt, compare.json, compare.png\n", o.outDir.c_str());
    return 0;
}

// A study file of this build, schema, tuning and seeds: the same study as the plan's.
bool SameStudy(const StudyFile& study, const StudyPlan& plan) {
    // Compares the tuning values themselves and not a file name, so a tuning file that was renamed
    // still counts as the same study.
    return study.buildId == BuildId() && study.schemaVersion == kStudySchemaVersion && study.tuning == plan.tuning &&
           study.seeds.first == plan.seeds.first && study.seeds.last == plan.seeds.last && study.whole.first == plan.whole.first &&
           study.whole.last == plan.whole.last;
}

// Checks the whole list of values before the first match, then plays one study per value, in a
// folder such as OUT/KEY=0.5. The studies differ in that one key on top of the same base tuning
// and use the same seeds.
int Sweep(const StudyOptions& o) {
    const auto base = ReadTuning(o.tuningFile);
    if (!base) return 2;
    std::vector<nlohmann::json> tunings;
    for (const std::string& v : o.sweepValues) {
        // A new copy for each value, so none sees the change made for the one before.
        nlohmann::json t = base->is_object() ? *base : nlohmann::json::object();
        std::string error;
        // A value is a number: the nesting limit keeps a hostile one from recursing the parser.
        const auto value = ParseBoundedJson(v, 4, &error);
        if (value) t[o.sweepKey] = *value;
        if (!value || !content::UseArenaTuning(t, error)) {
            std::fprintf(stderr, "tiltyard simulate: --sweep %s=%s: %s\n", CleanForDisplay(o.sweepKey, 80).c_str(), CleanForDisplay(v, 80).c_str(),
                         CleanForDisplay(error, 300).c_str());
            return 2;
        }
        // Keeps the values as the game accepted them, the form that StudyJson stores and SameStudy
        // compares.
        tunings.push_back(content::ArenaTuningValues());
    }
    // The script gets the folder, the key and the plot flag, then a value and its folder for each
    // study. A value that is kept from before gets its pair too, because the pair is added ahead
    // of that check.
    std::vector<std::string> args{"sweep", o.outDir, o.sweepKey, o.plots ? "1" : "0"};
    for (std::size_t i = 0; i < tunings.size(); ++i) {
        // The key is a known tuning value and the value a number, so the folder name is plain.
        const std::string folder = (std::filesystem::path(o.outDir) / (o.sweepKey + "=" + o.sweepValues[i])).string();
        const StudyPlan plan = PlanOf(o, tunings[i]);
        args.push_back(o.sweepValues[i]);
        args.push_back(folder);
        // A value this build has played on these seeds with this tuning is kept; one stopped
        // part-way goes on from its partial rows; anything else is played afresh.
        std::string why;
        int readCode = 0;
        StudyFile whole, partial;
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(folder) / "study.json", ec) &&
            ReadStudyFile((std::filesystem::path(folder) / "study.json").string(), whole, why, readCode) && SameStudy(whole, plan) &&
            whole.complete) {
            std::printf("Sweep: %s = %s: kept (%s holds it, played by this build)\n", CleanForDisplay(o.sweepKey, 80).c_str(),
                        CleanForDisplay(o.sweepValues[i], 80).c_str(), CleanForDisplay(folder, 200).c_str());
            continue;
        }
        std::printf("Sweep: %s = %s\n", CleanForDisplay(o.sweepKey, 80).c_str(), CleanForDisplay(o.sweepValues[i], 80).c_str());
        int code;
        if (std::filesystem::exists(std::filesystem::path(folder) / "study.partial.json", ec) &&
            ReadStudyFile((std::filesystem::path(folder) / "study.partial.json").string(), partial, why, readCode) && SameStudy(partial, plan)) {
            // The same preparation as in Resume: earlier failures are cleared and the options of
            // this run are noted.
            nlohmann::json resumed = partial.document;
            resumed["failedSeeds"] = nlohmann::json::array();
            if (!resumed["options"].is_object()) resumed["options"] = nlohmann::json::object();
            resumed["options"]["jobs"] = o.jobs;
            resumed["options"]["plots"] = o.plots;
            code = PlayStudy(plan, folder, o.jobs, o.plots, true, resumed);
        } else {
            code = PlayStudy(plan, folder, o.jobs, o.plots, false, StudyJson(plan, o.jobs, o.plots, Now()));
        }
        if (code != 0) {
            std::fprintf(stderr, "tiltyard simulate: the sweep stopped at %s = %s; the same command goes on from there\n", o.sweepKey.c_str(),
                         o.sweepValues[i].c_str());
            return code;
        }
    }
    // The studies are on disk by now, so figures that fail are a warning and the exit code is 0.
    if (RunLabScript(args) != 0)
        std::fprintf(stderr, "tiltyard simulate: warning: no sweep figures (are python3-scipy and python3-matplotlib installed?); the studies are written\n");
    return 0;
}

// Each trial is a study played by this same program on the same seeds, run by the lab script's
// Optuna loop; the trials are kept in DIR/search.db, so the same command goes on after a stop.
int Search(const StudyOptions& o) {
    if (!LabModules("--search", {"optuna"})) return 2;
    const auto base = ReadTuning(o.tuningFile);
    if (!base) return 2;
    std::vector<std::string> knobs;
    for (const auto& k : o.search) {
        // Tries both ends of each range on top of the base, one key at a time, so an unknown key
        // or an end that is refused stops the command before the first trial. Combinations of keys
        // are not tried here.
        for (double v : {k.low, k.high}) {
            nlohmann::json t = base->is_object() ? *base : nlohmann::json::object();
            t[k.key] = v;
            std::string error;
            if (!content::UseArenaTuning(t, error)) {
                std::fprintf(stderr, "tiltyard simulate: --search %s: %s\n", k.key.c_str(), error.c_str());
                return 2;
            }
        }
        const bool whole = content::ArenaTuningKeyIsWhole(k.key);
        // A key that takes whole numbers needs whole ends: 2..8 passes, 2.5..8 is refused.
        if (whole && (k.low != std::floor(k.low) || k.high != std::floor(k.high))) {
            std::fprintf(stderr, "tiltyard simulate: --search %s takes whole numbers: its range must be too\n", k.key.c_str());
            return 2;
        }
        // Four arguments per key: its name, the low and high ends, and 1 when it takes whole
        // numbers.
        knobs.insert(knobs.end(), {k.key, Fixed(k.low, 6), Fixed(k.high, 6), whole ? "1" : "0"});
    }
    if (!EnsureDirectory(o.outDir)) {
        std::fprintf(stderr, "tiltyard simulate: cannot make the folder '%s'\n", o.outDir.c_str());
        return 2;
    }
    std::string error;
    const std::string baseFile = (std::filesystem::path(o.outDir) / "base.json").string();
    // Written out as a file, with an empty object for no tuning, so that a base which came from a
    // pipe can be read again for each trial.
    if (!WriteTextFileAtomic(baseFile, (base->is_object() ? *base : nlohmann::json::object()).dump() + "\n", &error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    // This link leads to the running program's own file, whatever name or search path it was
    // started with.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec || program.empty()) {
        std::fprintf(stderr, "tiltyard simulate: --search cannot find this program to play its trials\n");
        return 2;
    }
    // Without --tolerance it is 2 % of the target but at least 0.01: a target of 30 gives 0.6, one
    // of 0.2 gives 0.01.
    const double tolerance = o.tolerance >= 0 ? o.tolerance : std::max(0.01, 0.02 * std::fabs(o.targetValue));
    std::vector<std::string> args{"search", program, o.outDir, baseFile, std::to_string(o.matches), std::to_string(o.seed),
                                  std::to_string(o.jobs), o.targetMetric, Fixed(o.targetValue, 6), Fixed(tolerance, 6), std::to_string(o.trials)};
    args.insert(args.end(), knobs.begin(), knobs.end());
    const int code = RunLabScript(args);
    // Codes 0 to 2 pass through; others, such as 126 and 127 from RunLabScript, become 1.
    return code == 0 || code == 1 || code == 2 ? code : 1;
}

// A round-robin of bot variants: every pair plays the study's seeds, the first half with one
// variant on the odd slots and the other on the even ones, the second half swapped, so neither
// keeps a slot's luck. The match-wide keys must agree (they are the one arena the pair shares);
// the rider keys are each slot's own. Slot 0 rides the shared tuning and counts for neither.
int Rate(const StudyOptions& o) {
    if (!LabModules("--rate", {"scipy", "numpy"})) return 2;
    std::vector<nlohmann::json> variants;
    for (const std::string& file : o.rate) {
        const auto tuning = ReadTuning(file);
        if (!tuning) return 2;
        variants.push_back(tuning->is_object() ? *tuning : nlohmann::json::object());
    }
    nlohmann::json shared = nlohmann::json::object();
    std::vector<nlohmann::json> riders;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        nlohmann::json mine = nlohmann::json::object(), own = nlohmann::json::object();
        // Splits a variant into match-wide keys and rider keys. The first variant's match-wide
        // part becomes the measure that the others must equal.
        for (const auto& [key, value] : variants[v].items()) (content::IsRiderTuningKey(key) ? own : mine)[key] = value;
        if (v == 0) shared = mine;
        if (mine != shared) {
            std::fprintf(stderr, "tiltyard simulate: --rate: '%s' and '%s' differ in the match's own values (%s against %s); variants may "
                                 "differ only in botSpeed, botDistanceTargeting, botStrikeCycleMin, botStrikeCycleMax, botTarget and botChaseRange\n",
                         o.rate[0].c_str(), o.rate[v].c_str(), shared.dump().c_str(), mine.dump().c_str());
            return 2;
        }
        riders.push_back(own);
    }
    std::string error;
    // The shared part is checked by itself, as it is what the plans below carry as their tuning.
    if (!content::UseArenaTuning(shared, error)) {
        std::fprintf(stderr, "tiltyard simulate: --rate: %s\n", error.c_str());
        return 2;
    }
    // The bots plus slot 0: the default of 9 gives 10 slots. Three is the least that has a bot on
    // an odd slot (1) and one on an even slot (2).
    const int slots = shared.value("enemysCount", 9) + 1;
    if (slots < 3) {
        std::fprintf(stderr, "tiltyard simulate: --rate needs two bots or more a match (enemysCount 2 or more)\n");
        return 2;
    }
    if (!EnsureDirectory(o.outDir)) {
        std::fprintf(stderr, "tiltyard simulate: cannot make the folder '%s'\n", o.outDir.c_str());
        return 2;
    }
    auto name = [](std::size_t v) { return std::string(1, static_cast<char>('A' + v)); };
    std::vector<std::string> args{"rate", o.outDir, std::to_string(variants.size())};
    for (std::size_t v = 0; v < variants.size(); ++v) args.insert(args.end(), {name(v), o.rate[v]});
    // An empty object becomes null, the form in which a plan says that there is no tuning.
    const nlohmann::json sharedTuning = shared.empty() ? nlohmann::json() : shared;
    // Rounded down, with the rest going to the second part: 7 matches from seed 100 are split into
    // 100 to 102 and 103 to 106.
    const long half = o.matches / 2;
    // Takes each pair once: three variants give A-B, A-C and B-C. For a pair, the script receives
    // the two indices and then the two folders.
    for (std::size_t a = 0; a < variants.size(); ++a)
        for (std::size_t b = a + 1; b < variants.size(); ++b) {
            args.insert(args.end(), {std::to_string(a), std::to_string(b)});
            for (int part = 0; part < 2; ++part) {
                const std::size_t odd = part == 0 ? a : b, even = part == 0 ? b : a;
                std::vector<nlohmann::json> perSlot(static_cast<std::size_t>(slots));
                // Starts at 1 and leaves entry 0 null. With 5 slots and A on the odd ones, slots 1
                // and 3 get A's rider keys, 2 and 4 get B's.
                for (int s = 1; s < slots; ++s) perSlot[static_cast<std::size_t>(s)] = riders[s % 2 ? odd : even];
                // Comes before PlayStudy, which forks the workers, and replaces the list of the
                // part before.
                if (!content::UseSlotTunings(perSlot, error)) {
                    std::fprintf(stderr, "tiltyard simulate: --rate: %s\n", error.c_str());
                    return 2;
                }
                StudyOptions one = o;
                one.seed = o.seed + static_cast<std::uint64_t>(part == 0 ? 0 : half);
                one.matches = part == 0 ? half : o.matches - half;
                StudyPlan plan = PlanOf(one, sharedTuning);
                const std::string folder =
                    (std::filesystem::path(o.outDir) / (name(a) + "-" + name(b)) / (name(odd) + "-on-odd-slots")).string();
                std::printf("Rate: %s against %s, %s on the odd slots (seeds %llu to %llu)\n", name(a).c_str(), name(b).c_str(),
                            name(odd).c_str(), static_cast<unsigned long long>(plan.seeds.first), static_cast<unsigned long long>(plan.seeds.last));
                nlohmann::json study = StudyJson(plan, o.jobs, false, Now());
                // The plan's tuning holds the shared keys alone, so the slots' own values are
                // noted here; the study file would not show them otherwise.
                study["slotTunings"] = perSlot;
                const int code = PlayStudy(plan, folder, o.jobs, false, false, study);
                if (code != 0) return code;
                args.push_back(folder);
            }
        }
    content::UseSlotTunings({}, error);
    const int code = RunLabScript(args);
    return code == 0 ? 0 : 1;
}

int SimulateCommand(int argc, char** argv) {
    StudyOptions options;
    std::string error;
    // Recognised as the first argument and ahead of the parser, so help needs no other option.
    if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(SimulateHelpText(), stdout);
        return 0;
    }
    if (!ParseStudyOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tiltyard simulate: %s\n%s", CleanForDisplay(error, 1000).c_str(), kStudyUsage);
        return 2;
    }
    if (options.jobs <= 0) options.jobs = DefaultJobs();
    // Has to come before the dispatch, because StudyJson, the tally and PlayMatch read the mode.
    StudyMode() = options.mode;
    // ParseStudyOptions lets at most one of these through, so the order of the tests does not
    // matter. What remains is a plain study or one shard.
    if (!options.resumeDir.empty()) return Resume(options);
    if (!options.mergeDirs.empty()) return Merge(options);
    if (!options.compare.empty()) return Compare(options);
    if (!options.sweepKey.empty()) return Sweep(options);
    if (!options.search.empty()) return Search(options);
    if (!options.rate.empty()) return Rate(options);
    const auto tuning = ReadTuning(options.tuningFile);
    if (!tuning) return 2;
    const StudyPlan plan = PlanOf(options, *tuning);
    return PlayStudy(plan, options.outDir, options.jobs, options.plots, false, StudyJson(plan, options.jobs, options.plots, Now()));
}
}  // namespace

int Simulate(int argc, char** argv) {
    struct sigaction stop {};
    stop.sa_handler = OnStudyStopSignal;
    sigemptyset(&stop.sa_mask);
    struct sigaction before[3];
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    // The previous actions are kept in `before` and put back at the end, so the caller's own
    // handling of these signals returns.
    for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &stop, &before[i]);
    int code = 1;
    // Nothing a file or the system does ends the lab with an abort: one line and its exit code.
    try {
        // The first two exception types caught below derive from std::exception, so they have to
        // stand before it. Unwinding has by then run the destructors that remove scratch folders
        // and temporary files.
        code = SimulateCommand(argc, argv);
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "tiltyard simulate: a file holds a value the lab cannot use (%s)\n", CleanForDisplay(e.what(), 300).c_str());
        code = 2;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tiltyard simulate: out of memory\n");
        code = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tiltyard simulate: %s\n", CleanForDisplay(e.what(), 300).c_str());
        code = 1;
    }
    for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &before[i], nullptr);
    // Stopped by a signal: everything is tidied, now end as that signal says.
    if (const int s = gStopSignal) {
        std::fflush(nullptr);
        // Raised again with the default action, so the parent process sees an end by signal and a
        // shell script can stop there too. The return below is for a run that no signal stopped.
        std::signal(s, SIG_DFL);
        ::raise(s);
    }
    return code;
}

}  // namespace tiltyard::app
