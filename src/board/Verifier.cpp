/*
 * Decides whether a submitted replay counts on the day's board by playing it again in a limited
 * child process. Verify parses the text, lets CheckBeforePlay turn away what needs no replay,
 * writes the rest into a ScratchFolder and has RunLimited start the game there; the results come
 * from the report of that run. A fault of the replay becomes a refused Verdict, while a scratch
 * folder that cannot be written or a program that cannot be started throws std::runtime_error.
 * VerifierBuild uses the same runner to learn the program's build name.
 */
#include "board/Verifier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/CleanText.h"
#include "engine/JsonFile.h"

namespace tiltyard::board {
namespace {
using nlohmann::json;
namespace fs = std::filesystem;

// Counts whole days, so a difference holds across month ends: 2027-03-01 less 2027-02-28 is 1.
std::chrono::sys_days DaysOf(const CalendarDate& d) {
    return std::chrono::year_month_day{std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
                                       std::chrono::day{static_cast<unsigned>(d.day)}};
}

// A scratch folder removed when it goes out of scope.
struct ScratchFolder {
    fs::path path;
    ScratchFolder() {
        // mkdtemp fills in the X's in place. On failure `path` stays empty, which callers must
        // check before use.
        std::string pattern = (fs::temp_directory_path() / "tiltyard-verify-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open or write stays in the stream's state, and the flush brings out a full disk
    // before the child reads the file.
    return static_cast<bool>(out.flush());
}

// `code` is the exit code after Exited and the signal's number after Signalled; otherwise it stays
// 0. A default result means NotStarted.
struct ChildResult {
    enum class End { Exited, Signalled, TimedOut, NotStarted } end = End::NotStarted;
    int code = 0;
};

// Runs `argv` with its output into files of `folder`, under the limits; never longer than the wall.
ChildResult RunLimited(const std::vector<std::string>& argv, const fs::path& folder, const VerifierLimits& limits) {
    // The strings are built before the fork, because allocating in the child of a threaded process
    // could deadlock. `args` points into `argv` and copies nothing.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string errPath = (folder / "stderr.txt").string();
    const std::string home = "HOME=" + folder.string();
    // The child gets these two variables and nothing of the board's own environment.
    char* const env[] = {const_cast<char*>(home.c_str()), const_cast<char*>("LC_ALL=C"), nullptr};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        setpgid(0, 0);
        // With 20 s, SIGXCPU comes at 20 s of CPU time and SIGKILL at 21; Verify reads both as too
        // much CPU time.
        const rlim_t cpu = static_cast<rlim_t>(limits.cpuSeconds);
        const rlimit cpuLimit{cpu, cpu + 1};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        if (limits.memoryMb > 0) {
            const rlim_t bytes = static_cast<rlim_t>(limits.memoryMb) << 20;
            const rlimit memoryLimit{bytes, bytes};
            setrlimit(RLIMIT_AS, &memoryLimit);
        }
        const rlimit fileLimit{64 << 20, 64 << 20};
        setrlimit(RLIMIT_FSIZE, &fileLimit);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const int devNull = open("/dev/null", O_RDWR);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
        }
        if (err >= 0) dup2(err, STDERR_FILENO);
        // execve searches no PATH, so the program must be given as a path. It returns only on
        // failure; _exit then ends the child without running the parent's exit handlers, and 127
        // tells Verify that the program never ran.
        execve(args[0], args.data(), env);
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
    ChildResult result;
    int status = 0;
    // The wait doubles from 2 ms through 4, 8, 16 and 32 to at most 50, so a short run is noticed
    // early and a long one costs few wake-ups.
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return {};
        if (std::chrono::steady_clock::now() >= deadline) {
            // The group kill reaches the child's own children; the second covers a child that has
            // not yet reached setpgid. The blocking waitpid then reaps it.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.end = ChildResult::End::TimedOut;
            return result;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    if (WIFEXITED(status)) {
        result.end = ChildResult::End::Exited;
        result.code = WEXITSTATUS(status);
    } else {
        result.end = ChildResult::End::Signalled;
        result.code = WTERMSIG(status);
    }
    return result;
}

// The replay program's last line on standard error: its reason for a refusal.
std::string LastLine(const fs::path& path) {
    std::string error;
    const auto text = ReadBoundedText(path.string(), 1 << 20, &error);
    if (!text) return {};
    std::string last, line;
    // Blank lines are passed over and the last line needs no newline: "loading", "tiltyard: bad
    // frame" and an empty line give "bad frame". With no text the result is empty, and Verify puts
    // the exit code in its place.
    for (const char c : *text) {
        if (c == '\n') {
            if (!line.empty()) last = line;
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) last = line;
    if (last.rfind("tiltyard: ", 0) == 0) last.erase(0, 10);
    return CleanForDisplay(last, 300);
}

Verdict Refused(std::string reason) {
    Verdict v;
    v.reason = std::move(reason);
    return v;
}
}  // namespace

std::optional<CalendarDate> DayOf(const std::string& text) { return ParseDate(text); }

bool DayIsOpen(const CalendarDate& day, const DailyRules& rules) {
    const CalendarDate today = rules.today ? *rules.today : Today();
    // With today 2027-01-04, that day gives 0 and 2027-01-03 gives 1; tomorrow gives -1 and is
    // closed.
    const auto difference = (DaysOf(today) - DaysOf(day)).count();
    return difference == 0 || difference == 1;
}

std::string CheckBeforePlay(const json& replay, const CalendarDate& day, const DailyRules& rules) {
    // value() throws on a json that is no object, so this check comes first. A missing format or
    // build below becomes null and is refused by its own check.
    if (!replay.is_object()) return "the replay is not a JSON object";
    if (replay.value("format", json()) != "tiltyard-replay") return "not a tiltyard replay (format)";
    if (replay.value("formatVersion", json()) != 1) return "a replay format version this board does not play";
    const json& version = replay.value("gameVersion", json());
    if (!version.is_string()) return "the replay names no build (gameVersion)";
    const std::string& build = version.get<std::string>();
    // Matches " (COMMIT/" anywhere or " (COMMIT)" at the very end. For "1.2 (abc1234)" and commit
    // abc1234 the tail starts at 13 - 7 - 3 = 3; the size test keeps that subtraction from
    // wrapping.
    const auto ofCommit = [&](const std::string& commit) {
        return build.find(" (" + commit + "/") != std::string::npos ||
               (build.size() >= commit.size() + 3 && build.compare(build.size() - commit.size() - 3, std::string::npos,
                                                                   " (" + commit + ")") == 0);
    };
    if (!rules.builds.count(build) && std::none_of(rules.buildCommits.begin(), rules.buildCommits.end(), ofCommit))
        return "recorded by a build this board does not list (" + CleanForDisplay(version.get<std::string>(), 80) + ")";
    // A run started as the daily (--daily) has the day's seed; a window's or a page's visit has
    // its own and names the day its daily was played on. The replay's own report says which
    // seed the match had.
    const json& seed = replay.value("seed", json());
    const json& playedOn = replay.value("today", json());
    // A replay with `today` as text is judged by that date alone here; its seed waits until Verify
    // compares the one in the report.
    if (playedOn.is_string() ? playedOn != DateText(day)
                             : !seed.is_number_unsigned() || seed.get<std::uint64_t>() != DailySeed(day))
        return "not the match of " + DateText(day) + " (another day's replay)";
    if (replay.value("botsOnly", json(false)) != false) return "a bots-only run is no player's match";
    const json& tuning = replay.value("tuning", json());
    if (!tuning.is_null() && !(rules.acceptedTuning && tuning == *rules.acceptedTuning))
        return "played with a tuning of its own, not the daily match";
    const auto frames = JsonWholeNumber(replay.value("frames", json()), 1, 1LL << 40);
    if (!frames) return "the replay has no frame count";
    // An absent lastMatchFrame counts as 0, so the whole recording is then measured as the match.
    // The upper bound of *frames keeps the difference below from going negative.
    const auto matchStart = JsonWholeNumber(replay.value("lastMatchFrame", json(0)), 0, *frames);
    if (!matchStart) return "the replay's lastMatchFrame is out of its frames";
    if (*frames > rules.maxFrames)
        return "longer than one daily match (" + std::to_string(*frames) + " frames, at most " +
               std::to_string(rules.maxFrames) + ")";
    // By the default limits 50000 frames with the match from 20000 pass (30000), while the same
    // from 10000 are refused (40000 is over 36000).
    if (*frames - *matchStart > rules.maxMatchFrames)
        return "its match runs longer than one daily match (" + std::to_string(*frames - *matchStart) +
               " frames, at most " + std::to_string(rules.maxMatchFrames) + ")";
    return {};
}

Verdict Verify(const std::string& replayText, const CalendarDate& day, const DailyRules& rules,
               const VerifierLimits& limits) {
    std::string error;
    const auto replay = ParseBoundedJson(replayText, kReplayMaxDepth, &error);
    if (!replay) return Refused("not a readable replay: " + CleanForDisplay(error, 200));
    if (std::string why = CheckBeforePlay(*replay, day, rules); !why.empty()) return Refused(why);

    ScratchFolder scratch;
    if (scratch.path.empty() || !WriteFile(scratch.path / "replay.json", replayText))
        throw std::runtime_error("the verifier cannot write its scratch folder");
    const fs::path report = scratch.path / "report.json";
    // The data folder lies in the scratch folder too, so a run finds nothing saved by an earlier
    // one.
    const ChildResult run = RunLimited({limits.program, "--headless", "--replay", (scratch.path / "replay.json").string(),
                                        "--report", report.string(), "--data-dir", (scratch.path / "data").string()},
                                       scratch.path, limits);
    switch (run.end) {
        case ChildResult::End::NotStarted: throw std::runtime_error("the verifier program could not be started");
        case ChildResult::End::TimedOut:
            return Refused("the replay ran past the verifier's " + std::to_string(limits.wallSeconds) + " s");
        case ChildResult::End::Signalled:
            if (run.code == SIGXCPU || run.code == SIGKILL)
                return Refused("the replay used more than the verifier's " + std::to_string(limits.cpuSeconds) +
                               " s of CPU time");
            return Refused("the replay stopped the verifier (signal " + std::to_string(run.code) + ")");
        case ChildResult::End::Exited: break;
    }
    // 127 is RunLimited's own code for a failed execve, so it is told apart before the general
    // exit check blames the replay.
    if (run.code == 127) throw std::runtime_error("the verifier program could not be run: " + limits.program);
    if (run.code != 0) {
        std::string line = LastLine(scratch.path / "stderr.txt");
        if (line.empty()) line = "the replay did not play (exit code " + std::to_string(run.code) + ")";
        return Refused(line);
    }
    const auto played = ReadJsonFile(report.string(), {64 << 20, 64}, &error);
    if (!played) return Refused("the verifier wrote no report: " + CleanForDisplay(error, 200));
    const json& results = played->value("results", json());
    const json& scene = played->value("scene", json());
    if (!scene.is_object() || scene.value("name", json()) != "Arena" || played->value("gameState", json()) != "Win" ||
        !results.is_object() || results.value("finished", false) != true)
        return Refused("the replay does not end with the arena match finished");
    // The seed actually played settles the day, also for a replay that CheckBeforePlay let in by
    // its `today`.
    if (played->value("seed", json()) != DailySeed(day)) return Refused("the replay played another day's match");
    Verdict v;
    const auto whole = [&](const char* key, int lo, int hi) {
        return JsonWholeNumber(results.value(key, json()), lo, hi);
    };
    // The upper bounds all fit an int, so the casts below lose nothing. Zero points or knock-outs
    // are valid, while rank and riders start at 1.
    const auto rank = whole("rank", 1, 1000), riders = whole("riders", 1, 1000), points = whole("points", 0, 1 << 30),
               knockOuts = whole("knockOuts", 0, 1 << 30);
    const json& timeAlive = results.value("timeAlive", json());
    if (!rank || !riders || !points || !knockOuts || !timeAlive.is_number())
        return Refused("the replay's report has no results");
    v.accepted = true;
    v.rank = static_cast<int>(*rank);
    v.riders = static_cast<int>(*riders);
    v.points = static_cast<int>(*points);
    v.knockOuts = static_cast<int>(*knockOuts);
    v.timeAlive = timeAlive.get<double>();
    return v;
}

std::string VerifierBuild(const VerifierLimits& boardLimits, std::string& error) {
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        error = "cannot make a scratch folder";
        return {};
    }
    // The replays' own memory and CPU caps: with the address-space cap lifted (a sanitized game)
    // the probe runs too.
    VerifierLimits limits = boardLimits;
    limits.wallSeconds = 30;
    const std::string& program = limits.program;
    const fs::path recording = scratch.path / "one.json";
    const ChildResult run = RunLimited({program, "--headless", "--frames", "1", "--record", recording.string(),
                                        "--data-dir", (scratch.path / "data").string()},
                                       scratch.path, limits);
    // Unlike in Verify, a timeout, a signal and a failing exit all end the same way, as none
    // leaves a build name to read. The exit code is added only when there was one, 127 for a
    // failed execve.
    if (run.end != ChildResult::End::Exited || run.code != 0) {
        error = "the verifier program " + program + " did not run" +
                (run.end == ChildResult::End::Exited ? " (exit code " + std::to_string(run.code) + ")" : "");
        return {};
    }
    const auto replay = ReadJsonFile(recording.string(), {16 << 20, 64}, &error);
    if (!replay || !replay->value("gameVersion", json()).is_string()) {
        error = "the verifier program wrote no recording with its build";
        return {};
    }
    return (*replay)["gameVersion"].get<std::string>();
}

}  // namespace tiltyard::board
