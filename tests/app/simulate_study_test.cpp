// Studies a designer can trust, through the real program: shards merged equal the whole, a bad
// merge is refused, an interrupted study resumes to the files of an uninterrupted one and leaves
// nothing behind, two tunings compare with intervals an independent computation agrees with,
// and a sweep plays one study per value.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Simulate.h"
#include "support/run_program.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// study.json is left out of this list because it records startedAt and endedAt, which differ
// between two runs of the same study. These three files hold only what must come out the same byte
// for byte.
const char* const kStudyFiles[] = {"matches.jsonl", "matches.csv", "summary.txt"};

// Parent folders are made on the way, which also lets a test turn a would-be file name into a
// folder by writing beneath it. The stream is a temporary, so it is flushed and closed at the end
// of its statement, before the path goes to a program that will read the file. An existing file is
// replaced, which editing a copied study.json relies on.
std::string Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    return file.string();
}

// One JSON value per line. A blank or cut line makes json::parse throw and so fails the test,
// while a file that cannot be opened gives no rows at all; a loop over the rows then checks
// nothing, so check the size where the count matters.
std::vector<json> Rows(const fs::path& file) {
    std::vector<json> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) rows.push_back(json::parse(line));
    return rows;
}

// The arguments are taken by value so that the subcommand goes in front of a copy. A caller can
// run the same vector twice, as the search test does.
test::ProgramRun Simulate(std::vector<std::string> args) {
    args.insert(args.begin(), "simulate");
    return test::RunProgram(args);
}

// Compares bytes, not parsed values, so a change in key order or number format also counts as a
// difference. The check for emptiness comes first because two empty files would otherwise pass as
// equal.
void ExpectSameStudy(const fs::path& a, const fs::path& b) {
    for (const char* f : kStudyFiles) {
        const std::string one = test::ReadWhole(a / f);
        EXPECT_FALSE(one.empty()) << a / f;
        EXPECT_EQ(one, test::ReadWhole(b / f)) << f << " of " << a << " and " << b;
    }
}

// The study started in the background with TMPDIR of its own, so its scratch folder can be seen.
struct Background {
    pid_t pid = -1;
    fs::path out, err;
    // Gives the exit code, or -1 when a signal ended the program; the signal's number goes to the
    // out parameter, which is 0 after a normal exit. It blocks until the program ends and reaps
    // it, so call it once for each Start.
    int Wait(int* signal = nullptr) const {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Returns as soon as the child is forked, without waiting for the program to run or end; the
// caller must call Wait. Both folders are made before the fork, so the child can open its log
// files at once and the caller can inspect tmp even if nothing was ever put in it.
Background Start(const std::vector<std::string>& args, const fs::path& logs, const fs::path& tmp) {
    Background b{-1, logs / "out", logs / "err"};
    fs::create_directories(logs);
    fs::create_directories(tmp);
    b.pid = ::fork();
    // From here on this is the child. A successful execv does not return, so the exit with 127 is
    // reached only when the program could not be started; _exit ends the copy there, without it
    // running on through the rest of the test or its exit handlers.
    if (b.pid == 0) {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        // The log folder is shared by successive runs, so O_TRUNC matters: without it a later run
        // could leave the tail of an earlier, longer message in the file.
        const int out = ::open(b.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), err = ::open(b.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // execv wants pointers to non-const char but does not change the strings, hence the casts.
        // By custom the first entry is the program's own path, and the subcommand follows it as in
        // Simulate.
        std::vector<char*> argv{const_cast<char*>(TILTYARD_PROGRAM), const_cast<char*>("simulate")};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(TILTYARD_PROGRAM, argv.data());
        ::_exit(127);
    }
    return b;
}

// Linux only: the kernel lists the children here, separated by spaces, for one thread, in this
// case the main one. If the process is gone the file does not open and the list is empty, which
// looks the same as having no children yet.
std::vector<pid_t> Children(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> pids;
    for (pid_t p; in >> p;) pids.push_back(p);
    return pids;
}

// Student's t distribution, on its own: the regularised incomplete beta function by its
// continued fraction, and the quantile by bisection.
double IncompleteBeta(double a, double b, double x) {
    // The ends are answered directly because the formula below takes the logarithm of both x and 1
    // - x.
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    // The continued fraction converges quickly only for x below this bound, so larger x uses the
    // symmetry I_x(a, b) = 1 - I_(1-x)(b, a). The swapped call cannot swap back: x above (a + 1) /
    // (a + b + 2) means 1 - x is below (b + 1) / (a + b + 2).
    if (x > (a + 1) / (a + b + 2)) return 1 - IncompleteBeta(b, a, 1 - x);
    // This is x^a (1 - x)^b / (a B(a, b)). It is summed as logarithms because the gamma functions
    // themselves overflow a double for fairly small arguments.
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log(1 - x)) / a;
    // Lentz's method: c and d carry the ratios of successive numerators and denominators, and f is
    // multiplied by c * d in each round. The round i = 0 makes d = 1, c = 2 and f = 2, so f holds
    // one plus the fraction, and the return value takes that one off again.
    double f = 1, c = 1, d = 0;
    for (int i = 0; i <= 400; ++i) {
        const int m = i / 2;
        double numerator;
        if (i == 0) numerator = 1;
        else if (i % 2 == 0) numerator = (m * (b - m) * x) / ((a + 2 * m - 1) * (a + 2 * m));
        else numerator = -((a + m) * (a + b + m) * x) / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + numerator * d;
        // Keeps the division that follows from dividing by zero; the same floor guards c, which
        // divides in the next round.
        d = std::abs(d) < 1e-30 ? 1e-30 : d;
        d = 1 / d;
        c = 1 + numerator / c;
        c = std::abs(c) < 1e-30 ? 1e-30 : c;
        f *= c * d;
        // The last factor changed f by less than one part in 10^12, so further terms do not
        // matter. The first round has c * d = 2 and can never stop here.
        if (std::abs(1 - c * d) < 1e-12) break;
    }
    return front * (f - 1);
}
// The incomplete beta at df / (df + t * t) is the area in both tails beyond |t|, so half of it is
// one tail. At t = 0 the argument is 1, the tail is 0.5 and so is the result.
double StudentCdf(double t, double df) {
    const double tail = 0.5 * IncompleteBeta(df / 2, 0.5, df / (df + t * t));
    return t > 0 ? 1 - tail : tail;
}
// Searches from 0 to 100, so p must be at least 0.5 and the answer no more than 100; a smaller p
// would just close in on 0. The conditional picks which end of the range moves to the middle. Two
// hundred halvings go beyond the precision of a double, so no tolerance is needed.
double StudentQuantile(double p, double df) {
    double lo = 0, hi = 100;
    for (int i = 0; i < 200; ++i) (StudentCdf((lo + hi) / 2, df) < p ? lo : hi) = (lo + hi) / 2;
    return (lo + hi) / 2;
}
// Wilson's 95 % interval for k successes in n trials; n must not be zero. Unlike p plus or minus a
// margin it keeps a width at the extremes: for k = 0 and n = 24, centre and half are equal, so lo
// is 0 (up to rounding) and hi is about 0.138.
void Wilson(double k, double n, double& lo, double& hi) {
    const double z = 1.959963984540054, p = k / n, d = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / d, half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d;
    lo = centre - half;
    hi = centre + half;
}
}  // namespace

// Shards given out of order merge into the whole study, file for file, and a merged folder is
// summarised and plotted again in place by the program alone.
TEST(SimulateStudy, ShardsMergedEqualTheWholeStudyAndAMergedFolderReplots) {
    test::TempDataDir dir;
    const std::string tuning = Write(dir.path / "short.json", R"({"timer": 6, "enemysCount": 5})");
    const std::vector<std::string> study{"--matches", "7", "--seed", "90", "--tuning", tuning, "--no-plots"};
    // Adds options to a copy of the common ones, so the whole study and its shards cannot drift
    // apart in seeds or tuning.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = study;
        args.insert(args.end(), extra.begin(), extra.end());
        return Simulate(args);
    };
    ASSERT_EQ(with({"--out", dir.File("whole")}).exitCode, 0);
    // The shards ask for two jobs while the whole study leaves the number to the program, so the
    // comparison after the merge also shows that the number of jobs does not reach the files.
    for (const char* k : {"1", "2", "3"}) {
        const auto run = with({"--shard", std::string(k) + "/3", "--jobs", "2", "--out", dir.File(("part" + std::string(k)).c_str())});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const json part2 = json::parse(test::ReadWhole(dir.path / "part2" / "study.json"));
    EXPECT_EQ(part2["shard"], "2/3");
    EXPECT_EQ(part2["seeds"], json({{"first", 92}, {"last", 93}})) << "seeds 90..96 split 2, 2, 3";
    // A shard records two ranges: "seeds" is what it played itself, "study" is the full range it
    // was cut from.
    EXPECT_EQ(part2["study"], json({{"first", 90}, {"last", 96}}));
    const auto merged = Simulate({"--merge", dir.File("part3"), dir.File("part1"), dir.File("part2"), "--out", dir.File("merged"), "--no-plots"});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_NE(merged.out.find("Wins by roster slot"), std::string::npos) << merged.out;
    ExpectSameStudy(dir.path / "whole", dir.path / "merged");

    const json whole = json::parse(test::ReadWhole(dir.path / "whole" / "study.json"));
    for (const char* key : {"schemaVersion", "buildId", "commit", "programHash", "tuning", "seeds", "options", "startedAt", "endedAt"})
        EXPECT_TRUE(whole.contains(key)) << key;
    EXPECT_EQ(whole["schemaVersion"], app::kStudySchemaVersion);
    // The tuning's content is recorded, not the path of its file.
    EXPECT_EQ(whole["tuning"], json({{"timer", 6}, {"enemysCount", 5}}));
    EXPECT_TRUE(whole["complete"].get<bool>());
    // rfind with position 0 can match only at the very start, so this reads as "begins with the
    // commit and a slash".
    EXPECT_EQ(whole["buildId"].get<std::string>().rfind(whole["commit"].get<std::string>() + "/", 0), 0u);
    for (const json& row : Rows(dir.path / "whole" / "matches.jsonl")) EXPECT_EQ(row["schemaVersion"], app::kStudySchemaVersion);

    // The folder is the one part and the output at once, so its files must be read before they are
    // replaced. This time --no-plots is missing, and the plots below must appear.
    const auto again = Simulate({"--merge", dir.File("merged"), "--out", dir.File("merged")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    ExpectSameStudy(dir.path / "whole", dir.path / "merged");
    // A PNG file starts with one non-letter byte followed by the letters PNG, so characters 1 to 3
    // identify it without decoding the picture.
    for (const char* plot : {"win_share.png", "winner_scores.png", "knockouts_per_minute.png", "props_standing.png", "winner_margin.png"})
        EXPECT_EQ(test::ReadWhole(dir.path / "merged" / plot).substr(1, 3), "PNG") << plot;
}

TEST(SimulateStudy, BadMergesAreRefusedInOneLineAndWriteNothing) {
    test::TempDataDir dir;
    const std::string shortTuning = Write(dir.path / "short.json", R"({"timer": 4, "enemysCount": 3})");
    const std::string otherTuning = Write(dir.path / "other.json", R"({"timer": 4, "enemysCount": 2})");
    auto play = [&](const char* out, const char* seed, const char* matches, const std::string& tuning, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--matches", matches, "--seed", seed, "--tuning", tuning, "--no-plots", "--out", dir.File(out)};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(Simulate(args).exitCode, 0) << out;
    };
    // The seeds are chosen to fit or clash: a has 1 and 2, b has 3 and 4, c has 5 and 6. So a and
    // b would merge, and a with c leaves out 3 and 4. The shards s1 and s3 hold 1 to 2 and 5 to 6
    // of a study over 1 to 6, so b fills the seeds next to s1 but belongs to another study.
    play("a", "1", "2", shortTuning);
    play("b", "3", "2", shortTuning);
    play("c", "5", "2", shortTuning);
    play("other", "3", "2", otherTuning);
    play("s1", "1", "6", shortTuning, {"--shard", "1/3"});
    play("s3", "1", "6", shortTuning, {"--shard", "3/3"});
    // Copies a good study and changes one key of its study.json. Since a and b fit together, a
    // refusal of a with the copy can come only from that key.
    auto edited = [&](const char* from, const char* to, const char* key, const json& value) {
        fs::copy(dir.path / from, dir.path / to, fs::copy_options::recursive);
        json study = json::parse(test::ReadWhole(dir.path / to / "study.json"));
        study[key] = value;
        Write(dir.path / to / "study.json", study.dump());
    };
    edited("b", "otherBuild", "buildId", "0123456789ab/feedfeedfeedfeed");
    edited("b", "otherSchema", "schemaVersion", 99);
    fs::copy(dir.path / "b", dir.path / "unfinished", fs::copy_options::recursive);
    // The rows are all still there; the name of the study file alone marks this part as
    // unfinished.
    fs::rename(dir.path / "unfinished" / "study.json", dir.path / "unfinished" / "study.partial.json");

    struct Case {
        const char* name;
        std::vector<const char*> parts;
        const char* says;
    };
    const Case cases[] = {
        {"a part twice", {"a", "b", "a"}, "overlap"},
        {"a gap", {"a", "c"}, "seeds 3 to 4 are in no part"},
        {"another tuning", {"a", "other"}, "another tuning"},
        {"another build", {"a", "otherBuild"}, "another build"},
        {"another schema", {"a", "otherSchema"}, "another schema version"},
        {"an unfinished part", {"a", "unfinished"}, "not a whole study"},
        {"a shard missing", {"s1", "s3"}, "in no part"},
        {"the shards of a study and another study", {"s1", "b"}, "another study"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--merge"};
        for (const char* p : c.parts) args.push_back(dir.File(p));
        // All cases share one output folder, so it must still hold no rows after each of them. A
        // case that did write would also spoil the check for those after it.
        args.insert(args.end(), {"--out", dir.File("merged")});
        const auto run = Simulate(args);
        EXPECT_EQ(run.exitCode, 2) << c.name;
        EXPECT_TRUE(test::OneLine(run.err)) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(dir.path / "merged" / "matches.jsonl")) << c.name;
    }
}

// A worker killed or the study stopped by a signal: the matches played are kept, the scratch
// folder and the workers are gone, an older study in the folder is left whole, and --resume
// plays the rest to the files an uninterrupted study writes.
TEST(SimulateStudy, AnInterruptedStudyResumesToTheFilesOfAnUninterruptedOne) {
    test::TempDataDir dir;
    // The matches must last long enough for the signal to arrive while the study is still being
    // played; one that had already finished would have no partial file to resume from.
    const std::string tuning = Write(dir.path / "t.json", R"({"timer": 30})");
    const std::vector<std::string> study{"--matches", "5", "--seed", "11", "--jobs", "2", "--tuning", tuning, "--no-plots"};
    auto args = [&](const std::string& out) {
        std::vector<std::string> a = study;
        a.insert(a.end(), {"--out", out});
        return a;
    };
    {
        auto a = args(dir.File("whole"));
        ASSERT_EQ(Simulate(a).exitCode, 0);
    }
    struct Case {
        const char* name;
        bool worker;  // the signal goes to a worker, not to the study
        int signal;
    };
    for (const Case& c : {Case{"a worker killed", true, SIGKILL}, Case{"SIGTERM", false, SIGTERM}, Case{"SIGINT", false, SIGINT},
                          Case{"SIGHUP", false, SIGHUP}}) {
        // Each case gets a folder of its own: with Linux signal numbers, cut-9w for the killed
        // worker and cut-15 for SIGTERM.
        const fs::path out = dir.path / (std::string("cut-") + std::to_string(c.signal) + (c.worker ? "w" : ""));
        const fs::path tmp = dir.path / (out.filename().string() + "-tmp");
        // An older study of other seeds in the same folder.
        ASSERT_EQ(Simulate({"--matches", "1", "--seed", "500", "--tuning", tuning, "--no-plots", "--out", out.string()}).exitCode, 0);
        // Kept from before the interrupted run, so that afterwards the older study can be compared
        // byte for byte.
        const std::string olderRows = test::ReadWhole(out / "matches.jsonl"), olderStudy = test::ReadWhole(out / "study.json");

        const Background b = Start(args(out.string()), dir.path / "logs", tmp);
        std::vector<pid_t> workers;
        // Waits for the first worker by asking every 2 ms, for at least 8 seconds in all when none
        // appears. The loop ends with the first non-empty list, which may not yet hold both of the
        // two jobs.
        for (int i = 0; i < 4000 && workers.empty(); ++i) {
            workers = Children(b.pid);
            if (workers.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(workers.empty()) << c.name;
        ::kill(c.worker ? workers.front() : b.pid, c.signal);
        int signal = 0;
        const int code = b.Wait(&signal);
        // The two kinds of case end differently. When a worker dies the study is still alive,
        // reports it and exits with 1. When the study itself gets the signal, it must end by that
        // same signal, so its exit code is -1 and only the signal number says anything.
        if (c.worker) {
            EXPECT_EQ(code, 1) << c.name;
            EXPECT_NE(test::ReadWhole(b.err).find("could not be played to its end"), std::string::npos) << test::ReadWhole(b.err);
        } else {
            EXPECT_EQ(signal, c.signal) << c.name << ": the study ends as the signal says";
        }
        // Once the study is gone, any leftover child is reaped by another process, and a dead
        // process that is not yet reaped still answers the probe below. The pause gives that a
        // moment to happen.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Signal 0 delivers nothing and only asks whether the process can be signalled; a failure
        // here means the pid is gone.
        for (pid_t w : workers) EXPECT_NE(::kill(w, 0), 0) << c.name << ": worker " << w << " outlived the study";
        EXPECT_TRUE(fs::is_empty(tmp)) << c.name << ": the scratch folder is gone";
        EXPECT_EQ(test::ReadWhole(out / "matches.jsonl"), olderRows) << c.name;
        EXPECT_EQ(test::ReadWhole(out / "study.json"), olderStudy) << c.name;
        // The interrupted study keeps its state under this name, beside the older study's files
        // checked just above.
        const json partial = json::parse(test::ReadWhole(out / "study.partial.json"));
        EXPECT_FALSE(partial["complete"].get<bool>());

        // The folder is enough to go on from: seeds, tuning and number of matches are not given
        // again. Finishing replaces the older study of seed 500 with the one that started at seed
        // 11.
        const auto resumed = Simulate({"--resume", out.string(), "--no-plots"});
        ASSERT_EQ(resumed.exitCode, 0) << c.name << ": " << resumed.err;
        ExpectSameStudy(dir.path / "whole", out);
        EXPECT_FALSE(fs::exists(out / "study.partial.json")) << c.name;
        EXPECT_EQ(Simulate({"--resume", out.string()}).exitCode, 0) << "a whole study has nothing to resume";
    }
}

TEST(SimulateStudy, TheFolderIsCheckedBeforeTheFirstMatchAndAFailedPlotIsAWarning) {
    test::TempDataDir dir;
    Write(dir.path / "file", "x");
    // Neither path can become a folder: the first is a plain file already, the second would need
    // that file as its parent.
    for (const std::string& out : {dir.File("file"), (dir.path / "file" / "under").string()}) {
        const auto run = Simulate({"--matches", "3", "--out", out});
        EXPECT_EQ(run.exitCode, 2) << out;
        EXPECT_EQ(run.err.find("matches/s"), std::string::npos) << "no match played: " << run.err;
    }
    const std::string tuning = Write(dir.path / "t.json", R"({"timer": 3})");
    // A folder where a plot should go: the plot fails, the study does not.
    Write(dir.path / "plots" / "win_share.png" / "keep", "x");
    const auto run = Simulate({"--matches", "2", "--tuning", tuning, "--out", dir.File("plots")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("warning: no plots"), std::string::npos) << run.err;
    EXPECT_EQ(Rows(dir.path / "plots" / "matches.jsonl").size(), 2u);
    const auto none = Simulate({"--matches", "2", "--tuning", tuning, "--no-plots", "--out", dir.File("none")});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_TRUE(fs::exists(dir.path / "none" / "summary.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "none" / "win_share.png"));
}

// A tuning from a pipe (the shell's `<(...)`) is read once; seeds past 2^63 stay positive.
TEST(SimulateStudy, ATuningFromAPipeAndTheLargestSeeds) {
    test::TempDataDir dir;
    const std::string fifo = dir.File("tuning.pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs a
    // thread of its own while this one runs the program. The text is written once and the pipe
    // closed, so a program that opened it a second time would wait for a writer that never comes.
    std::thread writer([&] { std::ofstream(fifo) << R"({"timer": 3})"; });
    // The seed is 2^64 - 3, so the two matches use 2^64 - 3 and 2^64 - 2. Held in a signed 64-bit
    // number they would print as -3 and -2, and a double would round both to 2^64; the exact
    // digits below rule out either.
    const auto run = Simulate({"--matches", "2", "--seed", "18446744073709551613", "--tuning", fifo, "--no-plots", "--out", dir.File("big")});
    writer.join();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string csv = test::ReadWhole(dir.path / "big" / "matches.csv");
    EXPECT_NE(csv.find("\n18446744073709551613,3."), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n18446744073709551614,3."), std::string::npos) << csv;
    EXPECT_EQ(json::parse(test::ReadWhole(dir.path / "big" / "study.json"))["tuning"], json({{"timer", 3}}));
}

// The comparison's intervals against a computation of their own: Newcombe's interval for each
// slot's share, Welch's for each mean, the chi-square statistic across slots, the matches needed.
TEST(SimulateStudy, ACompareGivesIntervalsAnIndependentComputationAgreesWith) {
    test::TempDataDir dir;
    const std::string a = Write(dir.path / "a.json", R"({"timer": 10, "enemysCount": 3})");
    const std::string b = Write(dir.path / "b.json", R"({"timer": 10, "enemysCount": 3, "botSpeed": 10})");
    const auto run = Simulate({"--compare", a, b, "--matches", "24", "--seed", "7", "--no-plots", "--detect", "0.1", "--out", dir.File("ab")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Overall: chi-square test"), std::string::npos) << run.out;
    EXPECT_EQ(test::ReadWhole(dir.path / "ab" / "compare.txt").empty(), false);
    const json compare = json::parse(test::ReadWhole(dir.path / "ab" / "compare.json"));
    const auto rowsA = Rows(dir.path / "ab" / "A" / "matches.jsonl"), rowsB = Rows(dir.path / "ab" / "B" / "matches.jsonl");
    ASSERT_EQ(rowsA.size(), 24u);
    ASSERT_EQ(rowsB.size(), 24u);
    EXPECT_EQ(rowsA.front()["seed"], rowsB.front()["seed"]) << "the same seeds";
    // A double, so that the shares and variances below are not cut by integer division.
    const double n = 24;

    // Reading a missing slot from a map creates it with 0, so a slot that never won counts as zero
    // wins in the loop below.
    std::map<int, double> winsA, winsB;
    for (const json& r : rowsA) ++winsA[r["winner"]["slot"].get<int>()];
    for (const json& r : rowsB) ++winsB[r["winner"]["slot"].get<int>()];
    // Four riders: the three enemies and slot 0.
    ASSERT_EQ(compare["shares"].size(), 4u);
    double chi2 = 0;
    for (const json& s : compare["shares"]) {
        const int slot = s["slot"];
        double la, ua, lb, ub;
        const double pa = winsA[slot] / n, pb = winsB[slot] / n;
        Wilson(winsA[slot], n, la, ua);
        Wilson(winsB[slot], n, lb, ub);
        // Differences are B minus A, here and in the means below.
        EXPECT_NEAR(s["difference"].get<double>(), pb - pa, 1e-9) << slot;
        // Newcombe's interval joins the two Wilson intervals: the lower bound uses B's lower and
        // A's upper gap, the upper bound the other two. With 6 wins of 24 in A and 12 in B, the
        // Wilson intervals are about 0.120 to 0.449 and 0.314 to 0.686, and the difference 0.25
        // gets bounds of about -0.022 and 0.477.
        EXPECT_NEAR(s["low"].get<double>(), pb - pa - std::hypot(pb - lb, ua - pa), 1e-6) << slot;
        EXPECT_NEAR(s["high"].get<double>(), pb - pa + std::hypot(ub - pb, pa - la), 1e-6) << slot;
        // Holm's adjustment can only raise a p-value; the small allowance is for rounding.
        EXPECT_GE(s["pHolm"].get<double>(), s["p"].get<double>() - 1e-12);
        const double total = winsA[slot] + winsB[slot];
        // Both studies have the same number of matches, so half of a slot's wins are expected in
        // each. Wins of 6 and 12 give an expected 9 and add 9/9 twice, that is 2. A slot nobody
        // won with is skipped, as it would divide zero by zero.
        if (total > 0) chi2 += std::pow(winsA[slot] - total / 2, 2) / (total / 2) + std::pow(winsB[slot] - total / 2, 2) / (total / 2);
    }
    EXPECT_NEAR(compare["overall"]["statistic"].get<double>(), chi2, 1e-6);

    std::vector<double> sa, sb;
    for (const json& r : rowsA) sa.push_back(r["winner"]["score"]);
    for (const json& r : rowsB) sb.push_back(r["winner"]["score"]);
    // The variance divides by n - 1, the sample variance that Welch's interval needs, so at least
    // two values are required.
    auto meanVar = [](const std::vector<double>& v, double& mean, double& var) {
        mean = 0;
        for (double x : v) mean += x / static_cast<double>(v.size());
        var = 0;
        for (double x : v) var += (x - mean) * (x - mean) / static_cast<double>(v.size() - 1);
    };
    double ma, va, mb, vb;
    meanVar(sa, ma, va);
    meanVar(sb, mb, vb);
    // The degrees of freedom after Welch and Satterthwaite, which do not assume equal variances.
    // If the two variances were equal this would come to 2 * (n - 1) = 46; the more they differ,
    // the smaller it gets.
    const double se2 = va / n + vb / n, df = se2 * se2 / ((va / n) * (va / n) / (n - 1) + (vb / n) * (vb / n) / (n - 1));
    // 0.975 leaves 2.5 % in each tail, a 95 % interval.
    const double half = StudentQuantile(0.975, df) * std::sqrt(se2);
    const json& score = compare["means"][0];
    EXPECT_EQ(score["metric"], "winner's score");
    EXPECT_NEAR(score["difference"].get<double>(), mb - ma, 1e-9);
    EXPECT_NEAR(score["low"].get<double>(), mb - ma - half, 1e-4);
    EXPECT_NEAR(score["high"].get<double>(), mb - ma + half, 1e-4);

    // Two shares 0.25 and 0.35, a 5 % two-sided test with 80 % power.
    const double p1 = 0.25, p2 = 0.35, pbar = 0.3, za = 1.959963984540054, zb = 0.8416212335729143;
    // The divisor 0.01 is the squared difference of 0.1 that --detect asked for. In numbers, 1.270
    // + 0.542 = 1.812, squared 3.285, over 0.01 about 328.5, so 329 matches.
    const double needed = std::pow(za * std::sqrt(2 * pbar * (1 - pbar)) + zb * std::sqrt(p1 * (1 - p1) + p2 * (1 - p2)), 2) / 0.01;
    // The tiny subtraction keeps a result that is whole but for rounding from being pushed up by
    // one.
    EXPECT_EQ(compare["matchesNeeded"]["oneSlot"], static_cast<int>(std::ceil(needed - 1e-9)));
    EXPECT_GT(compare["matchesNeeded"]["everySlot"].get<int>(), compare["matchesNeeded"]["oneSlot"].get<int>());
}

// Finished study folders compare as they are (a tuning beside them is played), k at a time:
// one chi-square over every study, each pair Holm-adjusted, the forest plot, the riders the
// studies played and what their size can detect.
TEST(SimulateStudy, ThreeStudiesCompareFoldersAndTuningsAlike) {
    test::TempDataDir dir;
    const std::string a = Write(dir.path / "a.json", R"({"timer": 8, "enemysCount": 4})");
    const std::string b = Write(dir.path / "b.json", R"({"timer": 8, "enemysCount": 4, "botTarget": 1})");
    ASSERT_EQ(Simulate({"--matches", "6", "--tuning", a, "--no-plots", "--out", dir.File("one")}).exitCode, 0);
    ASSERT_EQ(Simulate({"--matches", "6", "--tuning", b, "--no-plots", "--out", dir.File("two")}).exitCode, 0);
    const std::string c = Write(dir.path / "c.json", R"({"timer": 8, "enemysCount": 4, "botChaseRange": 15})");
    // Folders and a tuning are mixed on purpose. Output letters follow the position on the command
    // line, so the third argument, the one that has to be played, lands in C.
    const auto run = Simulate({"--compare", dir.File("one"), dir.File("two"), c, "--matches", "6", "--out", dir.File("abc")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.path / "abc" / "C" / "study.json")) << "the tuning was played";
    EXPECT_FALSE(fs::exists(dir.path / "abc" / "A")) << "the folders were not";
    EXPECT_EQ(test::ReadWhole(dir.path / "abc" / "compare.png").substr(1, 3), "PNG");
    const json compare = json::parse(test::ReadWhole(dir.path / "abc" / "compare.json"));
    EXPECT_EQ(compare["arms"].size(), 3u);
    // Three studies make 3 * 2 / 2 = 3 pairs.
    EXPECT_EQ(compare["pairs"].size(), 3u);
    EXPECT_EQ(compare["riders"], 5);
    EXPECT_DOUBLE_EQ(compare["matchesNeeded"]["share"].get<double>(), 0.2) << "the fair share of five riders";
    for (const json& p : compare["pairs"]) EXPECT_GE(p["pHolm"].get<double>(), p["p"].get<double>() - 1e-12);
    EXPECT_NE(run.out.find("Power: with 6 matches per study"), std::string::npos) << run.out;

    const auto none = Simulate({"--compare", dir.File("one"), c, "--out", dir.File("bad")});
    EXPECT_EQ(none.exitCode, 2) << "a tuning to play needs --matches";
    EXPECT_NE(none.err.find("--matches"), std::string::npos) << none.err;
}

// A search over one key on a small study reaches its target within the budget, writes the best
// tuning beside its study, and a second run keeps the trials rather than playing them again.
TEST(SimulateStudy, ASearchReachesItsTargetWithinItsBudgetAndResumes) {
    test::TempDataDir dir;
    const std::string base = Write(dir.path / "base.json", R"({"timer": 30})");
    // The budget is at most 12 trials of 20 matches. The whole command is kept in a vector because
    // the resumed run must repeat it exactly.
    const std::vector<std::string> args{"--search", "botStrikeCycleMax=1.5..8", "--target", "knockOutsPerMinute=60", "--tolerance", "1.5",
                                        "--trials", "12", "--matches", "20", "--tuning", base, "--out", dir.File("search")};
    const auto run = Simulate(args);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const json found = json::parse(test::ReadWhole(dir.path / "search" / "search.json"));
    EXPECT_TRUE(found["reached"].get<bool>());
    EXPECT_LE(found["trialsRun"].get<int>(), 12);
    EXPECT_NEAR(found["best"]["value"].get<double>(), 60, 1.5);
    const json best = json::parse(test::ReadWhole(dir.path / "search" / "best.json"));
    EXPECT_EQ(best["timer"], 30) << "the base tuning is kept";
    const double cycle = best["botStrikeCycleMax"].get<double>();
    EXPECT_GE(cycle, 1.5);
    EXPECT_LE(cycle, 8);
    // The recorded path is used as it stands, not joined to the search folder.
    const fs::path study = found["best"]["study"].get<std::string>();
    EXPECT_EQ(json::parse(test::ReadWhole(study / "study.json"))["tuning"], best) << "the best tuning's study is beside it";
    // The value the search steered by must be the one the study itself reports, under another
    // name: the target is knockOutsPerMinute, the metric knockOuts.perMinute.
    EXPECT_NEAR(json::parse(test::ReadWhole(study / "metrics.json"))["knockOuts"]["perMinute"].get<double>(), found["best"]["value"].get<double>(), 1e-9);

    const auto again = Simulate(args);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("trials kept"), std::string::npos) << again.out;
    // The capital letter and the space matter: this looks for the line of a trial being played and
    // does not match "trials kept" above.
    EXPECT_EQ(again.out.find("Trial "), std::string::npos) << "no trial played again: " << again.out;

    // In order: a key that is not accepted, a fractional bound for botTarget, a range that runs
    // backwards, and a search without a target.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--search", "speed=1..2", "--target", "leaderAt60=0.2"},
                                                {"--search", "botTarget=0.5..2", "--target", "leaderAt60=0.2"},
                                                {"--search", "botSpeed=9..3", "--target", "leaderAt60=0.2"},
                                                {"--search", "botSpeed=3..9"}}) {
        std::vector<std::string> a = bad;
        a.insert(a.end(), {"--matches", "2", "--out", dir.File("bad")});
        EXPECT_EQ(Simulate(a).exitCode, 2) << bad[1];
    }
}

// A round-robin of variants: ratings with intervals, every pair's wins counted by the slots its
// variants rode; two variants alike play the very matches of a plain study; variants that
// differ in the match's own values are refused before anything is played.
TEST(SimulateStudy, ARatingPlaysEveryPairAndFitsRatingsWithIntervals) {
    test::TempDataDir dir;
    const std::string a = Write(dir.path / "a.json", R"({"timer": 10, "enemysCount": 4})");
    // The same values as a.json in another order: different bytes, but equal once parsed, so A and
    // B are alike.
    const std::string same = Write(dir.path / "same.json", R"({"enemysCount": 4, "timer": 10})");
    const std::string b = Write(dir.path / "b.json", R"({"timer": 10, "enemysCount": 4, "botTarget": 1, "botSpeed": 9})");
    const auto run = Simulate({"--rate", a, same, b, "--matches", "8", "--out", dir.File("rate")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Ratings of 3 bot variants"), std::string::npos) << run.out;
    const json rated = json::parse(test::ReadWhole(dir.path / "rate" / "rate.json"));
    ASSERT_EQ(rated["ratings"].size(), 3u);
    for (const json& r : rated["ratings"]) {
        EXPECT_LE(r["low"].get<double>(), r["rating"].get<double>()) << r;
        EXPECT_GE(r["high"].get<double>(), r["rating"].get<double>()) << r;
    }
    ASSERT_EQ(rated["pairs"].size(), 3u);
    for (const json& p : rated["pairs"]) {
        // Variants are named by letter in the order given, and a pair's folder joins its two
        // letters, such as A-C.
        const fs::path pair = dir.path / "rate" / (p["a"].get<std::string>() + "-" + p["b"].get<std::string>());
        int odd = 0, even = 0;
        // A pair is played in parts that swap which variant rides the odd slots. All three
        // possible names are tried, and those that do not belong to the pair are skipped.
        for (const char* part : {"A-on-odd-slots", "B-on-odd-slots", "C-on-odd-slots"}) {
            if (!fs::exists(pair / part)) continue;
            // True when the pair's first variant rode the odd slots in this part.
            const bool first = std::string(part).substr(0, 1) == p["a"].get<std::string>();
            for (const json& row : Rows(pair / part / "matches.jsonl")) {
                const int slot = row["winner"]["slot"];
                // Slot 0 is ridden by neither variant, so a match it wins decides nothing and
                // "decided" can be lower than the matches played. Despite their names, odd counts
                // wins of the pair's a and even those of its b: in the C-on-odd-slots part of A-C,
                // a win by slot 3 is C's and goes to even, a win by slot 2 is A's and goes to odd.
                if (slot == 0) continue;
                ((slot % 2 == 1) == first ? odd : even) += 1;
            }
        }
        EXPECT_EQ(p["aWins"], odd) << p;
        EXPECT_EQ(p["bWins"], even) << p;
        EXPECT_EQ(p["decided"], odd + even) << p;
    }
    // Alike variants: each slot rides what a plain study's would.
    ASSERT_EQ(Simulate({"--matches", "4", "--tuning", a, "--no-plots", "--out", dir.File("plain")}).exitCode, 0);
    // The eight matches of a pair are split evenly over its two parts, which is why the plain
    // study has four.
    EXPECT_EQ(test::ReadWhole(dir.path / "rate" / "A-B" / "A-on-odd-slots" / "matches.jsonl"), test::ReadWhole(dir.path / "plain" / "matches.jsonl"));
    // The slot's tuning holds just the bot's keys; timer and enemysCount belong to the match and
    // are not repeated per slot.
    EXPECT_EQ(json::parse(test::ReadWhole(dir.path / "rate" / "A-C" / "A-on-odd-slots" / "study.json"))["slotTunings"][2],
              json({{"botTarget", 1}, {"botSpeed", 9}})) << "an even slot rides C";

    // Only the timer differs from a.json, and one match cannot run with two timers.
    const std::string longer = Write(dir.path / "longer.json", R"({"timer": 20, "enemysCount": 4})");
    const auto refused = Simulate({"--rate", a, longer, "--matches", "4", "--out", dir.File("refused")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("differ in the match's own values"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir.path / "refused" / "A-B")) << "nothing played";
}

TEST(SimulateStudy, ASweepPlaysOneStudyPerValueAndPlotsEachMetricAgainstIt) {
    test::TempDataDir dir;
    const std::string base = Write(dir.path / "base.json", R"({"enemysCount": 3})");
    const auto run = Simulate({"--sweep", "timer=4,8", "--matches", "3", "--tuning", base, "--no-plots", "--out", dir.File("sweep")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [folder, seconds] : {std::pair{"timer=4", 4.0}, std::pair{"timer=8", 8.0}}) {
        const json study = json::parse(test::ReadWhole(dir.path / "sweep" / folder / "study.json"));
        // The swept key is added to the base tuning. The comparison is by number, so a 4 in the
        // file equals 4.0 here.
        EXPECT_EQ(study["tuning"], json({{"enemysCount", 3}, {"timer", seconds}})) << folder;
        for (const json& row : Rows(dir.path / "sweep" / folder / "matches.jsonl")) EXPECT_NEAR(row["seconds"].get<double>(), seconds, 0.5);
    }
    EXPECT_FALSE(fs::exists(dir.path / "sweep" / "sweep.png")) << "--no-plots draws nothing";
    const std::string csv = test::ReadWhole(dir.path / "sweep" / "sweep.csv");
    EXPECT_EQ(csv.rfind("timer,metric,mean,low,high,matches\n", 0), 0u);
    // The leading newline ties the match to the start of a row, so the 4 is the swept value and
    // not the end of another number.
    EXPECT_NE(csv.find("\n4,slot 0 win share,"), std::string::npos) << "slot shares beside the means: " << csv;
    EXPECT_NE(csv.find("\n8,comebacks from 50 behind,"), std::string::npos) << csv;

    // Run again with plots: every value is kept (same build, tuning and seeds), only the plot is new.
    const std::string before = test::ReadWhole(dir.path / "sweep" / "timer=4" / "study.json");
    const auto again = Simulate({"--sweep", "timer=4,8", "--matches", "3", "--tuning", base, "--out", dir.File("sweep")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("Sweep: timer = 4: kept"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("Sweep: timer = 8: kept"), std::string::npos) << again.out;
    // study.json carries its start and end times, so equal bytes mean the study was not even
    // rewritten by a new run.
    EXPECT_EQ(test::ReadWhole(dir.path / "sweep" / "timer=4" / "study.json"), before) << "not played again";
    EXPECT_EQ(test::ReadWhole(dir.path / "sweep" / "sweep.png").substr(1, 3), "PNG");

    // Another seed range is another study: played afresh.
    const auto other = Simulate({"--sweep", "timer=4", "--matches", "2", "--seed", "5", "--tuning", base, "--no-plots", "--out", dir.File("sweep")});
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(other.out.find("kept"), std::string::npos) << other.out;

    // In order: a key that is not accepted, a zero among good values, a value that is no number,
    // and no values at all.
    for (const char* bad : {"speed=1,2", "timer=4,0", "timer=4,x", "timer"}) {
        const auto refused = Simulate({"--sweep", bad, "--matches", "2", "--out", dir.File("bad")});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_FALSE(fs::exists(dir.path / "bad")) << bad << ": refused before any study";
    }
}

// The richer figures of a match agree with its own account: a place for every knock-out, the
// leader's lead at every props sample, a smash for every prop gone, the wheel's upgrades, the
// winner's margin from the final scores.
TEST(SimulateStudy, KnockOutPlacesSmashesUpgradesTheLeadAndTheMarginAgreeWithTheMatch) {
    test::TempDataDir dir;
    const std::string tuning = Write(dir.path / "t.json", R"({"timer": 20})");
    // Called directly in this process, unlike the other tests, because it looks at one match's
    // full account rather than at a study's files.
    const json match = app::PlayMatch(9, tuning, dir.path.string());
    ASSERT_TRUE(match.is_object());
    ASSERT_GT(match["knockOutLog"].size(), 0u);
    ASSERT_EQ(match["knockOutPlaces"].size(), match["knockOutLog"].size());
    for (const json& place : match["knockOutPlaces"]) {
        ASSERT_EQ(place.size(), 2u);
        // The distance from the origin, with the place given as two coordinates.
        EXPECT_LT(std::hypot(place[0].get<double>(), place[1].get<double>()), 200.0) << place << " is on the arena's ground";
    }
    // The lead, the leader and the standing props are sampled together: the same index in all
    // three means the same moment.
    ASSERT_EQ(match["scoreLead"].size(), match["propsStanding"].size());
    ASSERT_EQ(match["leaderSlot"].size(), match["propsStanding"].size());
    EXPECT_EQ(match["scoreLead"][0], 0) << "nobody leads at the start";
    for (std::size_t i = 0; i < match["scoreLead"].size(); ++i) {
        EXPECT_GE(match["scoreLead"][i].get<int>(), 0);
        EXPECT_LT(match["leaderSlot"][i].get<std::size_t>(), match["riders"].size());
    }
    // Every prop smashed is one smash of a prop; chests are smashed too.
    int props = 0;
    for (const json& smash : match["smashes"]) {
        ASSERT_EQ(smash.size(), 4u);
        EXPECT_LT(smash[1].get<std::size_t>(), match["riders"].size());
        EXPECT_GT(smash[2].get<int>(), 0) << smash;
        EXPECT_TRUE(smash[3] == "prop" || smash[3] == "chest") << smash;
        // Adds 1 for a prop and 0 for a chest, so that the sum can be held against the props that
        // went missing.
        props += smash[3] == "prop";
    }
    EXPECT_EQ(props, match["propsAtStart"].get<int>() - match["propsLeft"].get<int>());
    ASSERT_GT(match["upgrades"].size(), 0u);
    for (const json& upgrade : match["upgrades"]) {
        ASSERT_EQ(upgrade.size(), 4u);
        EXPECT_TRUE(upgrade[2] == "MoveSpeed" || upgrade[2] == "AttackRange" || upgrade[2] == "WeaponSize") << upgrade;
    }
    std::vector<int> scores;
    for (const json& r : match["riders"]) scores.push_back(r["score"]);
    // Sorting through reverse iterators leaves the highest score first. Scores of 40, 90 and 70
    // become 90, 70, 40 and give a margin of 20; a tie at the top gives 0.
    std::sort(scores.rbegin(), scores.rend());
    EXPECT_EQ(match["winnerMargin"], scores[0] - scores[1]);
    // The margin is checked twice: as the match recorded it and as WinnerMargin works it out from
    // the match.
    EXPECT_EQ(app::WinnerMargin(match), scores[0] - scores[1]);
}
