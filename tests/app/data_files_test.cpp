// The files the game picks itself in its data folder (settings, records, the daily best) as a
// hostile or unlucky player leaves them: the launch never hangs or aborts, a file it may not read
// stays as it is, only a damaged one is set aside, and two instances lose none of each other's
// matches.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/scratch_dir.h"

using tiltyard::test::ProgramRun;
using tiltyard::test::ReadWhole;

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The test of the file kinds makes a new folder for each case; the other tests share one folder
// over all their runs, so what a run stores there is still present for the next.
struct Scratch : tiltyard::test::ScratchDir {
    Scratch() : ScratchDir("tiltyard-datafiles-") {}
};

// Root reads a file of no permissions all the same: the program then runs as nobody, as a
// player would meet the file.
constexpr uid_t kNobody = 65534;
// The list ends with the program's path, so a caller appends the program's own options and hands
// the whole to setpriv. Clearing the groups matters because root's supplementary groups could
// otherwise still open a file that nobody may not.
std::vector<std::string> AsNobodyPrefix() {
    return {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody), "--clear-groups", TILTYARD_PROGRAM};
}
// Root in a checkout nobody may enter cannot drop to nobody; those cases are then skipped.
bool CanDropToNobody() {
    // A static local, so the trial run happens once per test process and later calls reuse its
    // answer. Exit code 0 from --version shows both that the ids could be changed and that nobody
    // can reach and execute the program.
    static const bool can = [] {
        auto args = AsNobodyPrefix();
        args.push_back("--version");
        return tiltyard::test::RunCommand("/usr/bin/setpriv", args).exitCode == 0;
    }();
    return can;
}
// The user id is tested first, so an ordinary user's run does not start the trial.
bool AsNobody() { return ::geteuid() == 0 && CanDropToNobody(); }
// Whether a file of no permissions is one the program cannot read, as for a player.
bool PermissionsHold() { return ::geteuid() != 0 || CanDropToNobody(); }

// Falls back to a plain run when the ids cannot be changed. For root that means running as root,
// where permissions do not bind, so a case that rests on them must ask PermissionsHold() first.
ProgramRun RunAsPlayer(const std::vector<std::string>& args) {
    if (!AsNobody()) return tiltyard::test::RunProgram(args);
    std::vector<std::string> all = AsNobodyPrefix();
    all.insert(all.end(), args.begin(), args.end());
    return tiltyard::test::RunCommand("/usr/bin/setpriv", all);
}

// Uses lchown because the path may be a link: chown would follow it, changing the owner of
// /dev/zero itself or failing on a link to nothing. The ASSERT leaves this helper alone; the
// calling test goes on with the failure recorded.
void GiveToPlayer(const fs::path& path) {
    if (!AsNobody()) return;
    ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0) << path;
}

// Looks at the folder's own entries and not into subfolders, and returns bare names, so the caller
// can count them.
std::vector<std::string> SetAside(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) names.push_back(e.path().filename().string());
    return names;
}

// A newline is allowed since output has several lines, while a tab or a carriage return counts as
// a control character. The cast is needed where char is signed: the UTF-8 byte 0xC3 would be -61
// there, below 0x20, and a plain accented letter would fail.
bool HasControlCharacters(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}
}  // namespace

// Runs two files through eight kinds, 16 launches in all. Each kind states whether a .corrupt-
// copy is expected and which words the error output must hold.
TEST(DataFiles, ASettingsOrRecordsFileOfAnyKindNeitherHangsNorIsLostAndOnlyDamageIsSetAside) {
    enum Kind { Fifo, Device, Folder, Dangling, NoPermission, WrongType, Huge, Deep };
    const struct {
        const char* what;
        Kind kind;
        bool setAside;
        // Null where no particular words are required; the exit code and the other checks still
        // apply.
        const char* said;
    } kinds[] = {
        {"a FIFO", Fifo, false, "not a regular file"},
        {"a link to /dev/zero", Device, false, "not a regular file"},
        {"a folder", Folder, false, "it is a folder"},
        {"a link to nothing", Dangling, false, nullptr},
        {"no permission", NoPermission, false, "Permission denied"},
        {"a wrong type", WrongType, true, nullptr},
        {"huge", Huge, true, "larger than"},
        {"deep", Deep, true, nullptr},
    };
    for (const char* file : {"settings.json", "records.json"}) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(file) + ", " + k.what);
            // Skipped before anything is made, since root without a way to drop to nobody would
            // read the file and see no error.
            if (k.kind == NoPermission && !PermissionsHold()) continue;
            Scratch dir;
            const fs::path data = dir.path / "data", target = data / file;
            fs::create_directories(data);
            // Both texts are valid JSON, so it is the shape that is wrong: settings get an array
            // in place of an object, records get a string where a number of matches belongs.
            const std::string wrong = std::string(file) == "settings.json" ? "[1, 2]" : R"({"matches": "many"})";
            switch (k.kind) {
                case Fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); break;
                case Device: fs::create_symlink("/dev/zero", target); break;
                case Folder: fs::create_directories(target); break;
                // The link's target is relative, so it resolves inside the data folder, where no
                // gone.json exists.
                case Dangling: fs::create_symlink("gone.json", target); break;
                case NoPermission:
                    // The temporary stream closes at the end of this statement, so the text is on
                    // disk before the mode is taken away.
                    std::ofstream(target) << R"({"PlayerName": "Ann", "matches": 3})";
                    ::chmod(target.c_str(), 0);
                    break;
                case WrongType: std::ofstream(target) << wrong; break;
                // 2 << 20 is 2,097,152 characters of padding in an otherwise well-formed object,
                // so the size is what sets this case apart.
                case Huge: std::ofstream(target) << "{\"pad\": \"" << std::string(2 << 20, 'x') << "\"}"; break;
                // The brackets balance, so depth is the one unusual thing here. At 200,000 bytes
                // the file is about a tenth of the huge one, and a size limit that catches that
                // one need not catch this.
                case Deep: std::ofstream(target) << std::string(100000, '[') << std::string(100000, ']'); break;
            }
            // The folder and the file change owner separately, as lchown does not descend. Without
            // the folder the player's run could not rename a damaged file or create a new one
            // beside it.
            GiveToPlayer(data);
            GiveToPlayer(target);
            // The steady clock keeps the measured time right even if the system's clock is set
            // during the run.
            const auto before = std::chrono::steady_clock::now();
            const ProgramRun run = RunAsPlayer({"--headless", "--scene", "2", "--frames", "5", "--data-dir", data.string()});
            EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20)) << "the launch does not wait on the file";
            // Holds for all eight kinds: an unusable settings or records file costs a message at
            // most, not the launch.
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_FALSE(HasControlCharacters(run.err));
            EXPECT_EQ(run.err.find(data.string()), std::string::npos) << "named relative to the data folder: " << run.err;
            if (k.said) {
                EXPECT_NE(run.err.find(k.said), std::string::npos) << run.err;
            }
            EXPECT_EQ(SetAside(data).size(), k.setAside ? 1u : 0u) << run.err;
            if (!k.setAside) {
                std::error_code ec;
                // exists() follows links and is false for the link to nothing, so the link itself
                // is asked about first. The error_code forms report a failure as false instead of
                // throwing.
                EXPECT_TRUE(fs::is_symlink(target, ec) || fs::exists(target, ec)) << "the file stays where it was";
            }
            // The owner gets read permission back first; a test not run by root could not read the
            // text to compare it otherwise.
            if (k.kind == NoPermission) {
                ::chmod(target.c_str(), 0600);
                EXPECT_EQ(ReadWhole(target), R"({"PlayerName": "Ann", "matches": 3})") << "kept as it was";
            }
        }
    }
}

TEST(DataFiles, ADailyBestOrRowsFileThatIsAFifoEndsTheRunAtOnceWithOneLine) {
    Scratch dir;
    // A match of 3 seconds inside a run of 4 ends before the run does, so there is a finished
    // match whose replay is to be kept.
    dir.Write("short.json", R"({"timer": 3})");
    fs::create_directories(dir.path / "data");
    ASSERT_EQ(::mkfifo((dir.path / "data/daily-best.json").c_str(), 0600), 0);
    // One clock spans the daily run, the study and the merge, checked against 30 seconds at the
    // end.
    const auto before = std::chrono::steady_clock::now();
    const ProgramRun daily = tiltyard::test::RunProgram(
        {"--headless", "--daily", "--date", "2026-12-31", "--seconds", "4", "--tuning", dir / "short.json", "--data-dir", dir / "data"});
    // The match itself went well, so failing to keep its replay is reported without changing the
    // exit code.
    EXPECT_EQ(daily.exitCode, 0) << daily.err;
    EXPECT_NE(daily.err.find("cannot keep the replay of the day's best match: cannot write daily-best.json: not a regular file"),
              std::string::npos)
        << daily.err;

    // A merge part whose rows are a FIFO.
    fs::create_directories(dir.path / "part");
    // A real study fills the folder first, so that once its rows are swapped, they are the one
    // thing wrong with the part.
    const ProgramRun study = tiltyard::test::RunProgram({"simulate", "--matches", "3", "--out", dir / "part", "--jobs", "1", "--no-plots"});
    ASSERT_EQ(study.exitCode, 0) << study.err;
    // mkfifo fails on a path that exists, so the real rows have to go first.
    fs::remove(dir.path / "part/matches.jsonl");
    ASSERT_EQ(::mkfifo((dir.path / "part/matches.jsonl").c_str(), 0600), 0);
    const ProgramRun merge = tiltyard::test::RunProgram({"simulate", "--merge", dir / "part", "--out", dir / "merged"});
    // Unlike the daily replay, the rows are the merge's input: without them the command ends with
    // code 2.
    EXPECT_EQ(merge.exitCode, 2) << merge.err;
    EXPECT_TRUE(tiltyard::test::OneLine(merge.err)) << merge.err;
    EXPECT_NE(merge.err.find("not a regular file"), std::string::npos) << merge.err;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

// Two threads each start the program 20 times on the same data folder. If one process read the
// records, and another stored its match before the first wrote back, a match would vanish from the
// total; the sums at the end show that.
TEST(DataFiles, TwoInstancesPlayingTwentyMatchesEachOnOneFolderLoseNone) {
    Scratch dir;
    dir.Write("short.json", R"({"timer": 3})");
    const std::string data = dir / "data";
    // Each thread adds to its own element and the test reads them after both joins, so no lock is
    // needed.
    int xp[2] = {0, 0};
    auto loop = [&](int which) {
        for (int i = 0; i < 20; ++i) {
            // One report name per thread, so neither reads the other's result; the data folder is
            // what they share.
            const std::string report = dir / ("report-" + std::to_string(which) + ".json");
            // The seeds are 0 to 19 for the first thread and 100 to 119 for the second, so no two
            // runs share one.
            const ProgramRun run = tiltyard::test::RunProgram({"--headless", "--scene", "2", "--seed", std::to_string(which * 100 + i),
                                                               "--seconds", "4", "--tuning", dir / "short.json", "--data-dir", data,
                                                               "--report", report});
            // Ends this thread's loop without a message of its own; the missing matches then show
            // in the count of 40.
            if (run.exitCode != 0) return;
            const json r = json::parse(ReadWhole(report), nullptr, false);
            const json& f = r["results"];
            if (f.is_object() && f.value("finished", false))
                xp[which] += f["xpGained"].get<int>();
        }
    };
    std::thread a(loop, 0), b(loop, 1);
    a.join();
    b.join();
    const json records = json::parse(ReadWhole(dir.path / "data/records.json"), nullptr, false);
    // Two threads of 20 matches each.
    EXPECT_EQ(records["matches"], 40);
    EXPECT_EQ(records["xp"], xp[0] + xp[1]) << "the experience of every match with it";
}

TEST(DataFiles, OutputThatDoesNotReachItsFileIsExitCodeOne) {
    Scratch dir;
    dir.Write("short.json", R"({"timer": 3})");
    const std::string data = dir / "data";
    fs::create_directories(data);
    GiveToPlayer(data);
    // Builds the options of a short full match on the shared data folder and puts the case's own
    // at the end.
    auto match = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--seconds", "4", "--tuning", dir / "short.json", "--data-dir", data, "--scene", "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        // Empty runs the program through RunProgram; otherwise its standard output goes to this
        // file.
        std::string stdoutFile;
        int code;
        const char* said;
    };
    // Writes to /dev/full fail as on a full disk. The last case expects 2 and not 1: a data folder
    // that is a file is an unusable option, not a failed read or write.
    const std::vector<Case> cases = {
        {"the report on a full standard output", match({"--report", "-"}), "/dev/full", 1, "standard output"},
        {"the summary on a full standard output", match({"--summary"}), "/dev/full", 1, "standard output"},
        {"a report into a folder that is not there", match({"--report", dir / "none/report.json"}), "", 1, "No such file or directory"},
        {"a missing replay", {"--headless", "--replay", dir / "none.json", "--data-dir", data}, "", 1, "No such file or directory"},
        {"a data folder that is a file", {"--headless", "--frames", "1", "--data-dir", dir / "short.json"}, "", 2, "not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = c.stdoutFile.empty() ? tiltyard::test::RunProgram(c.args) : tiltyard::test::RunToFile(c.args, c.stdoutFile);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir.path / "none")) << "no folder is made for a report";

    // Records the folder does not take: the match still counts in the report, which says they
    // were not stored, and the run is not a normal end.
    if (!PermissionsHold()) GTEST_SKIP() << "root cannot drop to nobody here: a read-only folder takes root's writes";
    const std::string locked = dir / "locked";
    fs::create_directories(locked);
    // The report gets its own folder that the player may write, so the locked data folder is the
    // one obstacle in this run.
    fs::create_directories(dir.path / "out");
    GiveToPlayer(locked);
    GiveToPlayer(dir.path / "out");
    ::chmod(locked.c_str(), 0555);
    const std::string report = dir / "out/report.json";
    const ProgramRun full =
        RunAsPlayer({"--headless", "--scene", "2", "--seconds", "4", "--tuning", dir / "short.json", "--data-dir", locked, "--report", report});
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(full.exitCode, 1) << full.err;
    const json r = json::parse(ReadWhole(report), nullptr, false);
    // Counted from this run's own match, although the last check shows that no records file was
    // made.
    EXPECT_EQ(r["records"]["matches"], 1);
    EXPECT_TRUE(r.contains("recordsNotStored")) << r.dump();
    EXPECT_FALSE(fs::exists(locked + "/records.json"));
}

TEST(DataFiles, TextsFromFilesAndOptionsReachTheTerminalCleanAndDataFolderPathsRelative) {
    Scratch dir;
    // The terminal sequence that clears the screen. The checks below expect its escape byte to
    // come out as '?' and the printable rest, "[2J", to stay.
    const std::string escape = "\x1b[2J";
    const std::string data = dir / "data";
    // A recording whose end names a key with an escape: the replay ends differently there.
    ASSERT_EQ(tiltyard::test::RunProgram({"--headless", "--scene", "2", "--frames", "30", "--record", dir / "rec.json", "--data-dir", data})
                  .exitCode,
              0);
    json rec = json::parse(ReadWhole(dir.path / "rec.json"));
    // The replayed run cannot produce this key, so the comparison of the two ends has to name it.
    rec["outcome"][escape + "key"] = 1;
    dir.Write("odd.json", rec.dump());
    dir.Write("names.txt", "Ann\nBob\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* said;
    };
    // Exit codes are left unchecked here: some of these runs fail and others succeed, and what
    // counts is the text they print.
    const std::vector<Case> cases = {
        {"a replay's end key", {"--headless", "--replay", dir / "odd.json", "--data-dir", data}, "?[2Jkey"},
        {"a recording into a folder with an escape", {"--headless", "--frames", "2", "--record", dir / (escape + "none/rec.json"), "--data-dir", data},
         "?[2Jnone"},
        {"a sweep key", {"simulate", "--sweep", escape + "timer=3", "--matches", "1", "--out", dir / "sweep"}, "?[2Jtimer"},
        {"a study's folder", {"simulate", "--matches", "1", "--no-plots", "--out", dir / ("study" + escape)}, "study?[2J"},
        {"the name list's output", {"--clean-names", dir / "names.txt", "--data-dir", data}, "kept 2 names in filteredNames.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = tiltyard::test::RunProgram(c.args);
        // Both streams are joined, so it does not matter which of them carries the message.
        EXPECT_FALSE(HasControlCharacters(run.out + run.err)) << run.err;
        EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
        EXPECT_EQ((run.out + run.err).find(data), std::string::npos) << "the data folder is not named in full";
    }

    // The report's log names the records and the daily replay relative to the data folder.
    fs::create_directories(data);
    // An array where the records' object belongs, so that loading it gives the log something to
    // say about the records.
    std::ofstream(data + "/records.json") << "[1]";
    dir.Write("short.json", R"({"timer": 3})");
    // With "-" the report goes to standard output, which is parsed whole below; any other text
    // printed there would break the parse.
    const ProgramRun daily = tiltyard::test::RunProgram({"--headless", "--daily", "--date", "2026-12-31", "--seconds", "4", "--tuning",
                                                         dir / "short.json", "--data-dir", data, "--report", "-"});
    ASSERT_EQ(daily.exitCode, 0) << daily.err;
    const json report = json::parse(daily.out);
    // Counted so that the test cannot pass merely because the log had no such lines.
    int named = 0;
    for (const auto& line : report["log"]) {
        const std::string text = line.get<std::string>();
        if (text.rfind("Records:", 0) == 0 || text.rfind("Daily:", 0) == 0) {
            ++named;
            EXPECT_EQ(text.find(data), std::string::npos) << text;
        }
    }
    EXPECT_EQ(named, 2) << report["log"].dump();
}

TEST(DataFiles, AWindowReplaysFromStandardInputReadOnce) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Scratch dir;
    const std::string data = dir / "data";
    ASSERT_EQ(tiltyard::test::RunProgram({"--headless", "--scene", "2", "--frames", "60", "--record", dir / "rec.json", "--data-dir", data})
                  .exitCode,
              0);
    // Without --headless this run opens a window. The last argument becomes its standard input,
    // which yields its content once: a second read would find the end of the stream.
    const ProgramRun run = tiltyard::test::RunProgram({"--replay", "-", "--data-dir", data, "--report", dir / "report.json"}, {}, dir / "rec.json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The recording was made with 60 frames, so a complete replay ends on the same number.
    EXPECT_EQ(json::parse(ReadWhole(dir.path / "report.json"))["frame"], 60);
}
