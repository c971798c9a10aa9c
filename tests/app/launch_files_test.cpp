// What the program does with the files and options a player hands it: the exit code the README's
// table gives, one clean line naming the file and the reason, and nothing stored lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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
using tiltyard::test::RunProgram;

namespace {
namespace fs = std::filesystem;

struct Scratch : tiltyard::test::ScratchDir {
    Scratch() : ScratchDir("tiltyard-launch-") {}
};

// Works byte by byte and lets the newline through. A C1 control in UTF-8, such as 0xC2 0x9B,
// passes as well because both bytes are above 0x7f, so the last test searches for that pair
// itself.
bool HasControlCharacters(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}
}  // namespace

// Code 1 stands for a file that could not be read, being missing or forbidden; code 2 for one that
// is there but unusable, or for an option without its value.
TEST(LaunchFiles, ExitCodesSayWhetherAFileCouldNotBeReadOrIsUnusable) {
    Scratch dir;
    fs::create_directories(dir / "folder");
    // Balanced brackets, 100,000 deep, so the text is well-formed and its depth alone must be
    // refused.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    dir.Write("deep.json", deep);
    dir.Write("twice.json", R"({"timer": 30, "timer": 60})");
    // In the raw string these are JSON escapes, so the parsed key holds two escape bytes and a
    // newline. Each becomes one '?', which gives the '?[2Jti?mer?' expected below.
    dir.Write("escape.json", R"({"\u001b[2Jti\u001bmer\n": 30})");
    dir.Write("fine.json", R"({"timer": 30})");
    dir.Write("locked.json", R"({"timer": 30})");
    ::chmod((dir / "locked.json").c_str(), 0);
    const bool root = ::geteuid() == 0;  // root reads a file of no permissions all the same
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        // Each of these must appear in the first line of the error output, not just somewhere in
        // it.
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"a missing script", {"--input", dir / "none.json"}, 1, {"none.json", "No such file or directory"}},
        {"a missing tuning", {"--tuning", dir / "none.json"}, 1, {"tuning", "none.json", "No such file or directory"}},
        {"an empty script name", {"--input", ""}, 2, {"--input needs a file"}},
        {"a device as the script", {"--input", "/dev/zero"}, 2, {"/dev/zero", "not a regular file"}},
        {"a device as the tuning", {"--tuning", "/dev/zero"}, 2, {"/dev/zero", "not a regular file"}},
        {"a folder as the tuning", {"--tuning", dir / "folder"}, 2, {"folder"}},
        {"a script nested too deep", {"--input", dir / "deep.json"}, 2, {"deep.json", "nested deeper"}},
        {"a tuning nested too deep", {"--tuning", dir / "deep.json"}, 2, {"deep.json", "nested deeper"}},
        {"a tuning key given twice", {"--tuning", dir / "twice.json"}, 2, {"'timer' is given twice"}},
        {"a tuning key with an escape", {"--tuning", dir / "escape.json"}, 2, {"unknown tuning value '?[2Jti?mer?'"}},
        {"a tuning of no permissions", {"--tuning", dir / "locked.json"}, root ? 0 : 1, root ? std::vector<std::string>{} : std::vector<std::string>{"Permission denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", dir / "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        // Root reads the locked tuning and the run succeeds, so there is no error line to look at.
        if (c.code == 0) continue;
        // With no newline in the output, npos + 1 wraps to 0 and the line is empty, so the search
        // for the expected words fails instead of passing by accident.
        const std::string first = run.err.substr(0, run.err.find('\n') + 1);
        EXPECT_TRUE(tiltyard::test::OneLine(first)) << run.err;
        EXPECT_FALSE(HasControlCharacters(run.err));
        for (const std::string& s : c.said) EXPECT_NE(first.find(s), std::string::npos) << first;
    }
}

// The values 5 and 7 must behave like 3, the value of a finished tutorial: play leads to scene 2,
// and the stored file keeps its content.
TEST(LaunchFiles, AStoredTutorialAboveThreeOpensTheArenaAndKeepsTheName) {
    Scratch dir;
    fs::create_directories(dir / "data");
    dir.Write("play.json", R"([{"t": 0.5, "click": "PlayButton"}])");
    for (const char* tutorial : {"5", "7", "3"}) {
        SCOPED_TRACE(tutorial);
        const std::string stored = std::string(R"({"PlayerName": "Ann", "Sound": 9, "tutorial": )") + tutorial + "}";
        // Written anew each round, as the three rounds share one data folder.
        dir.Write("data/settings.json", stored);
        const ProgramRun run = RunProgram({"--headless", "--scene", "0", "--seconds", "2", "--data-dir", dir / "data", "--input",
                                           dir / "play.json", "--report", dir / "report.json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto report = nlohmann::json::parse(ReadWhole(dir / "report.json"));
        EXPECT_EQ(report["scene"]["index"], 2);
        EXPECT_EQ(report["settings"]["PlayerName"], "Ann");
        // Compared as parsed JSON, so spacing and the order of keys may change while the values
        // may not.
        EXPECT_EQ(nlohmann::json::parse(ReadWhole(dir / "data/settings.json")), nlohmann::json::parse(stored))
            << "a Sound of 9 stays as stored";
        for (const auto& e : fs::directory_iterator(dir / "data"))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << "nothing set aside";
    }
}

// A plain open of a FIFO for reading waits until someone opens it for writing, and here nobody
// does, so a launch that opened it that way would hang.
TEST(LaunchFiles, ASettingsFifoNeitherBlocksTheLaunchNorIsWrittenInto) {
    Scratch dir;
    fs::create_directories(dir / "data");
    ASSERT_EQ(::mkfifo((dir / "data/settings.json").c_str(), 0600), 0);
    const ProgramRun run = RunProgram({"--headless", "--frames", "2", "--data-dir", dir / "data", "--report", dir / "report.json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("settings.json"), std::string::npos);
    EXPECT_EQ(run.err.find((dir / "data").c_str()), std::string::npos) << "files in the data folder are named relative to it: " << run.err;
    // Saving by renaming a new file over the old one would leave a regular file here.
    EXPECT_EQ(fs::status(dir / "data/settings.json").type(), fs::file_type::fifo) << "the FIFO stays where the player put it";
}

namespace {
// Starts the program, waits until it has played a while, sends `signal`, and waits for its end.
int RunUntilSignal(const std::vector<std::string>& args, int signal, const std::string& errPath) {
    fs::remove(errPath);  // the last run's seed line must not pass for this one's
    // The child becomes the program. The parent polls its output up to 3000 times, 10 ms apart, so
    // it waits about 30 seconds at most for the seed line before going on.
    const pid_t child = ::fork();
    if (child == 0) {
        // Standard output and error share this one open file and its offset, so neither overwrites
        // the other's lines.
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(err, 1);
        ::dup2(err, 2);
        // The first entry is the program's own name by convention. execv takes non-const pointers
        // but does not change the strings, which makes the casts acceptable.
        std::vector<char*> argv{const_cast<char*>(TILTYARD_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(TILTYARD_PROGRAM, argv.data());
        ::_exit(127);
    }
    // The log's seed line comes once the run is set up and its handlers are in place.
    for (int i = 0; i < 3000 && ReadWhole(errPath).find("Seed ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Time to play some frames; a loaded machine may still have drawn none in a window, which
    // the caller allows for.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells a run that handled the signal from one killed by it: for SIGTERM, 15, the first
    // returns its own exit code, expected to be 143, and the second gives -15.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}
}  // namespace

TEST(LaunchFiles, TermIntAndHupEndAPlayedRunWithItsRecordingAndReport) {
    Scratch dir;
    // A DISPLAY that is set but empty counts as no display.
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    struct Case {
        int signal;
        bool window;
    };
    for (const Case c : {Case{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGINT, true}, {SIGTERM, true}}) {
        if (c.window && !display) continue;  // the suite runs under xvfb-run
        const int signal = c.signal;
        SCOPED_TRACE(std::to_string(signal) + (c.window ? " in the window" : " headless"));
        // The five rounds use the same names, so a report or recording left by the last round
        // would otherwise pass for this one's.
        fs::remove(dir / "report.json");
        fs::remove(dir / "run.replay");
        std::vector<std::string> args = {"--scene", "2", "--data-dir", dir / "data", "--report", dir / "report.json", "--record", dir / "run.replay"};
        // Far more frames than can be played before the signal, so the run does not end by itself.
        // The window runs get no limit at all.
        if (!c.window) args.insert(args.end(), {"--headless", "--frames", "100000000"});
        const int code = RunUntilSignal(args, signal, dir / "err");
        // The shell's convention for a run ended by a signal: 129 for SIGHUP, 130 for SIGINT, 143
        // for SIGTERM.
        EXPECT_EQ(code, 128 + signal) << ReadWhole(dir / "err");
        // Parsing without exceptions turns a missing or cut-off report into a value that is no
        // object, which the next check reports before anything is read from it.
        const auto report = nlohmann::json::parse(ReadWhole(dir / "report.json"), nullptr, false);
        ASSERT_TRUE(report.is_object()) << "the report is written";
        EXPECT_GE(report["frame"].get<long>(), c.window ? 0 : 1);
        EXPECT_EQ(report["scene"]["index"], 2);
        // The existence check comes first because file_size throws on a missing file.
        EXPECT_TRUE(fs::exists(dir / "run.replay") && fs::file_size(dir / "run.replay") > 0) << "the recording is written";
    }
}

TEST(LaunchFiles, APointerFlungAcrossTheFloatsLeavesTheArenaFinite) {
    Scratch dir;
    // Each coordinate fits a float, whose limit is about 3.4e38, but the step from -2e38 to 2e38
    // is 4e38 and overflows to infinity. Subtracting or dividing infinities can then give NaN,
    // which would spread through positions.
    dir.Write("fling.json", R"([{"t":0.5,"pointer":"down","x":-2e38,"y":-2e38},{"t":0.6,"pointer":"move","x":2e38,"y":2e38},
        {"t":0.7,"pointer":"move","x":-2e38,"y":2e38},{"t":1.5,"pointer":"up","x":2e38,"y":-2e38}])");
    const ProgramRun run = RunProgram({"--headless", "--scene", "2", "--seconds", "3", "--data-dir", dir / "data", "--input",
                                       dir / "fling.json", "--report-objects", "--report", dir / "report.json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Searched as raw text, so a null anywhere in the report fails the test, with --report-objects
    // adding the scene's objects to what is covered.
    const std::string report = ReadWhole(dir / "report.json");
    // A NaN or an infinity is written as null.
    EXPECT_EQ(report.find("null"), std::string::npos);
    const auto parsed = nlohmann::json::parse(report);
    EXPECT_TRUE(parsed["camera"]["position"][0].is_number());
}

TEST(LaunchFiles, AWriteThatFailsNamesTheFileAskedForAndTheSystemsReason) {
    Scratch dir;
    dir.Write("plain", "a file, not a folder");
    struct Case {
        std::string report;
        std::string reason;
    };
    // The two cases fail at different steps: /dev/full opens but refuses the data, while a path
    // below the plain file cannot be opened at all.
    for (const Case& c : {Case{"/dev/full", "No space left on device"}, {dir / "plain/report.json", "Not a directory"}}) {
        SCOPED_TRACE(c.report);
        const ProgramRun run = RunProgram({"--headless", "--frames", "2", "--data-dir", dir / "data", "--report", c.report});
        EXPECT_EQ(run.exitCode, 1);
        // The last line is the one examined, so earlier log lines do not matter.
        const std::string last = tiltyard::test::LastLine(run.err);
        EXPECT_NE(last.find(c.report), std::string::npos) << last;
        EXPECT_NE(last.find(c.reason), std::string::npos) << last;
        EXPECT_EQ(last.find(".tmp"), std::string::npos) << "not the temporary beside it: " << last;
    }
}

TEST(LaunchFiles, ScriptAndTuningReadFromStandardInput) {
    Scratch dir;
    dir.Write("play.json", R"([{"t": 0.5, "click": "PlayButton"}])");
    dir.Write("tuning.json", R"({"enemysCount": 2})");
    struct Case {
        std::vector<std::string> args;
        std::string stdinFile;
        std::string check;
    };
    // The first case clicks play on a data folder with nothing stored, so the tutorial opens. The
    // second starts in the arena directly and does not depend on what the first left behind.
    for (const Case& c : {Case{{"--scene", "0", "--input", "-"}, dir / "play.json", "scene"},
                          {{"--scene", "2", "--tuning", "-"}, dir / "tuning.json", "tuning"}}) {
        SCOPED_TRACE(c.check);
        std::vector<std::string> args = {"--headless", "--seconds", "1", "--data-dir", dir / "data", "--report", dir / "report.json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The third argument names the file that becomes the program's standard input, which the
        // "-" option then reads.
        const ProgramRun run = RunProgram(args, {}, c.stdinFile);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto report = nlohmann::json::parse(ReadWhole(dir / "report.json"));
        if (c.check == "scene") {
            EXPECT_EQ(report["scene"]["index"], 1) << "PLAY opened the tutorial";
        } else {
            EXPECT_EQ(report["leaderboard"].size(), 3u) << "the player and two bots";
        }
    }
}

TEST(LaunchFiles, NamesAScriptGivesReachTheLogOnOneCleanLine) {
    Scratch dir;
    // The names carry an escape byte, a newline and U+009B, a single character that some terminals
    // take as the start of a control sequence.
    dir.Write("names.json", R"([{"t":0.1,"click":"\u001b[2JPlay\nButton"},{"t":0.2,"field":"Name\u009bField","text":"x"}])");
    const ProgramRun run = RunProgram({"--headless", "--scene", "0", "--seconds", "0.5", "--data-dir", dir / "data", "--input",
                                       dir / "names.json", "--report", dir / "report.json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(HasControlCharacters(run.err)) << run.err;
    // These two bytes are U+009B in UTF-8, which HasControlCharacters does not catch.
    EXPECT_EQ(run.err.find("\xc2\x9b"), std::string::npos) << "no C1 control either";
    // The escape byte and the newline each turn into one '?', so the name stays readable on a
    // single line.
    EXPECT_NE(run.err.find("?[2JPlay?Button"), std::string::npos) << run.err;
    const auto report = nlohmann::json::parse(ReadWhole(dir / "report.json"));
    // The lines are checked after parsing, so a control character that the report's JSON had
    // escaped would be back as a raw byte and be found.
    for (const auto& line : report["log"]) EXPECT_FALSE(HasControlCharacters(line.get<std::string>()));
}
