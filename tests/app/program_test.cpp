// The `tiltyard` program as a user runs it: every command the README shows, through the real
// binary, checked by its exit code and by what it leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/scratch_dir.h"

using tiltyard::test::OneLine;
using tiltyard::test::ProgramRun;
using tiltyard::test::ReadWhole;
using tiltyard::test::RunProgram;

namespace {
namespace fs = std::filesystem;

// The result of `dir / name` goes straight into argument lists and into `c_str()`, so paths in
// these tests are strings. Most tests pass `dir / "data"` as `--data-dir` without creating it
// first, which leaves that folder for the program to make.
struct Scratch : tiltyard::test::ScratchDir {
    Scratch() : ScratchDir("tiltyard-program-") {}
};

// The `false` turns parse exceptions off: text that is not JSON becomes a discarded value, which
// equals no real document. Comparing it therefore fails as an ordinary expectation, while indexing
// into it throws a type error that ends the test.
nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

// A DISPLAY that is set but empty counts as no display. The null test has to come first, because
// the second half dereferences the pointer.
bool HasDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

// The macro has to be a string literal, since it is joined to the folder name at compile time;
// only `name` is added at run time.
std::string Data(const char* name) { return std::string(TILTYARD_SOURCE_DIR "/tests/app/data/") + name; }
}  // namespace

// The version macro is pasted between two literals, so the whole output has to match: one line, a
// final newline and nothing else.
TEST(Program, VersionIsTheProjectsVersion) {
    const ProgramRun run = RunProgram({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "tiltyard " TILTYARD_VERSION "\n");
}

// The option names are gathered from the usage text itself rather than listed here, so an option
// added to the usage lines without a description fails the test with no edit to it. The usage text
// is what precedes the first blank line.
TEST(Program, HelpDescribesEveryOptionTheControlsTheFilesAndTheExitCodes) {
    const ProgramRun run = RunProgram({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Every option of the usage lines has a line of its own that says what it does.
    const std::string usage = run.out.substr(0, run.out.find("\n\n"));
    // A set, because an option may stand in several usage lines and needs checking once.
    std::set<std::string> options;
    // Searching again from `at + 2` steps past the two dashes just found, so the same place is not
    // matched twice.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        // The name runs over lower-case letters and hyphens: "--data-dir" is taken whole and ends
        // at the first space, bracket or capital. The cast matters because `islower` is undefined
        // for negative char values.
        std::size_t end = at + 2;
        while (end < usage.size() && (std::islower(static_cast<unsigned char>(usage[end])) || usage[end] == '-')) ++end;
        options.insert(usage.substr(at, end - at));
    }
    // A floor for the loop below: if the usage text were empty or the scan broke, there would be
    // no options to check and the loop would pass without testing anything.
    EXPECT_GE(options.size(), 15u);
    for (const std::string& o : options) {
        // A describing line is recognised by a line break and two spaces of indent before the
        // option, which keeps mentions inside the usage lines or inside other descriptions from
        // counting.
        const std::size_t line = run.out.find("\n  " + o);
        ASSERT_NE(line, std::string::npos) << o << " has no line";
        // The 3 covers the line break and the two spaces. For "--seed" the text starts at line +
        // 9, the first character after the name.
        const std::size_t after = line + 3 + o.size();
        const std::string text = run.out.substr(after, run.out.find('\n', after) - after);
        // The search above matches prefixes, so "--report" could land on the line of
        // "--report-objects". There the next character is a hyphen, and this check fails instead
        // of accepting the wrong line.
        EXPECT_TRUE(!text.empty() && (text[0] == ' ' || text[0] == ','));
        EXPECT_GT(text.size(), 20u) << o << " is not described";
    }
    for (const char* part : {"Controls:", "WASD", "space", "Files:", "settings.json", "filteredNames.json", "Exit codes:", "  2  ", "129, 130, 143"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
}

// Each case is refused with exit code 2 and a first line on stderr that names what was wrong, so a
// user can tell which argument to change.
TEST(Program, BadLaunchesAreOneLineAndExitTwo) {
    Scratch dir;
    fs::create_directories(dir / "folder");
    // 1e39 is a valid JSON number and fits a double, but is beyond the largest float, about
    // 3.4e38. Converted without a check it would become infinity.
    dir.Write("far.json", R"([{"t":1,"pointer":"down","x":1e39,"y":5}])");
    // The first event is sound and the second is not, so the message has to say "event 1": events
    // are counted from 0, and the index must be that of the bad one.
    dir.Write("near.json", R"([{"t":0,"pointer":"down","x":5,"y":5},{"t":1,"pointer":"move","x":3,"y":-1e39}])");
    // All of `said` has to appear in the first error line and nothing of `notSaid` may.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> said, notSaid;
    };
    // The number cases fail at different stages. 99999999999999999999 has 20 digits and does not
    // fit a 64-bit long at all; 2000000000 fits even an int but is refused as too many; 1e300 is a
    // finite double but too long a time. The folder case forbids the word "JSON", so an unreadable
    // path is not reported as a badly written script.
    const Case cases[] = {
        {"an unknown scene", {"--headless", "--scene", "Moon"}, {"unknown scene 'Moon'"}, {}},
        {"an unknown option", {"--headless", "--fast"}, {"unknown option '--fast'"}, {}},
        {"a screenshot without a window", {"--headless", "--frames", "1", "--screenshot", dir / "x.png"}, {"--screenshot", "--headless"}, {}},
        {"frames past a long", {"--headless", "--frames", "99999999999999999999"}, {"--frames"}, {}},
        {"frames too many to count", {"--headless", "--frames", "2000000000"}, {"--frames", "too many"}, {}},
        {"seconds too long to count", {"--headless", "--seconds", "1e300"}, {"--seconds", "too long"}, {}},
        {"a folder as the script", {"--headless", "--frames", "1", "--input", dir / "folder"}, {"cannot read", "folder"}, {"JSON"}},
        {"a pointer past the floats", {"--headless", "--frames", "1", "--input", dir / "far.json"}, {"event 0", "1e+39", "finite"}, {}},
        {"a move past the floats", {"--headless", "--frames", "1", "--input", dir / "near.json"}, {"event 1"}, {}},
        {"an unknown mode", {"--headless", "--mode", "Moon"}, {"unknown mode 'Moon'", "\"Keep half\""}, {}},
        {"the lesson is no mode to choose", {"--headless", "--mode", "Tutorial"}, {"unknown mode 'Tutorial'"}, {}},
        {"a mode and a scene", {"--headless", "--mode", "Keep half", "--scene", "2"}, {"--mode", "--scene"}, {}},
        {"a mode for the daily match", {"--headless", "--mode", "Keep half", "--daily"}, {"--daily", "--mode"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.args);
        EXPECT_EQ(run.exitCode, 2);
        // Takes the first line with its line break. Without any line break, `npos + 1` wraps to 0
        // and `first` is empty, so the `said` checks below fail.
        const std::string first = run.err.substr(0, run.err.find('\n') + 1);
        EXPECT_TRUE(OneLine(first)) << run.err;
        for (const std::string& s : c.said) EXPECT_NE(first.find(s), std::string::npos) << first;
        for (const std::string& s : c.notSaid) EXPECT_EQ(first.find(s), std::string::npos) << first;
        // The screenshot case names this path; a refused launch must not leave a file there.
        EXPECT_FALSE(fs::exists(dir / "x.png"));
    }
}

TEST(Program, CleanNamesWritesTheFilteredListIntoTheDataFolder) {
    Scratch dir;
    // The middle line is made of bytes outside ASCII. It is missing from the expected list, while
    // the two names around it are kept in their order.
    dir.Write("names.txt", "Anna\n\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\nBob\n");
    const ProgramRun run = RunProgram({"--clean-names", dir / "names.txt", "--data-dir", dir / "data"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Json(ReadWhole(dir / "data/filteredNames.json")), (nlohmann::json{"Anna", "Bob"}));
    EXPECT_NE(run.out.find("kept 2 names"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "data/settings.json")) << "a tool run opens no scene and no settings";
}

// The refusals come in two kinds: a path that exists but cannot be a name list exits with 2, a
// file that is missing exits with 1. In both, the list written earlier has to survive byte for
// byte.
TEST(Program, CleanNamesRefusesWhatIsNoNameListAndKeepsTheOutput) {
    Scratch dir;
    fs::create_directories(dir / "data");
    dir.Write("data/filteredNames.json", "[\"kept\"]\n");
    fs::create_directories(dir / "folder");
    {
        // The inner block closes the stream, so the empty file exists before it is resized.
        std::ofstream huge(dir / "huge.txt");
    }
    // 16 << 20 is 16777216 bytes, so this file is one byte over the limit, the smallest size that
    // must be refused.
    fs::resize_file(dir / "huge.txt", (16u << 20) + 1);  // sparse: no disk is spent
    // Nothing ever writes to this FIFO. A plain open for reading would wait for a writer, so the
    // program has to look at the kind of file before opening it that way.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string file;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"a folder", dir / "folder", 2, "not a regular file"},
        {"a FIFO", dir / "fifo", 2, "not a regular file"},
        {"a device", "/dev/zero", 2, "not a regular file"},
        {"larger than 16 MB", dir / "huge.txt", 2, "larger than 16 MB"},
        {"missing", dir / "absent.txt", 1, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram({"--clean-names", c.file, "--data-dir", dir / "data"});
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_TRUE(OneLine(run.err)) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(ReadWhole(dir / "data/filteredNames.json"), "[\"kept\"]\n") << "the earlier list stays";
    }
}

TEST(Program, EveryModePlaysToItsEndByNameAsTheReadmeShowsIt) {
    Scratch dir;
    struct Case {
        const char* mode;
        int scene;
    };
    // The last two entries differ in capitals alone and expect the same scene, so a mode's name is
    // matched without regard to case.
    for (const Case c : {Case{"Arena", 2}, Case{"Keep half", 5}, Case{"Last rider standing", 6}, Case{"last rider standing", 6}}) {
        SCOPED_TRACE(c.mode);
        // A report path of "-" means standard output, which is why the report is parsed from
        // `run.out`. The 125 seconds have to be long enough for each mode to reach its win screen,
        // as checked below.
        const ProgramRun run = RunProgram({"--headless", "--mode", c.mode, "--seed", "5", "--seconds", "125", "--data-dir", dir / "data", "--report", "-"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto report = Json(run.out);
        EXPECT_EQ(report["scene"]["index"], c.scene);
        EXPECT_EQ(report["mode"], report["scene"]["name"]);
        EXPECT_EQ(report["gameState"], "Win");
        EXPECT_EQ(report["popups"]["win"], true);
        // The winner's name heads the board.
        const std::string top = report["leaderboard"][0];
        // `rfind` with position 0 asks whether the text starts with the name. A winner "Rex" needs
        // a top row beginning "Rex : ", so a longer name that merely contains it does not pass.
        EXPECT_EQ(top.rfind(report["popups"]["winText"].get<std::string>() + " : ", 0), 0u) << top;
    }
    // Listed by --help from the same list.
    const ProgramRun help = RunProgram({"--help"});
    for (const char* part : {"5 Keep half", "6 Last rider standing", "\"Keep half\": ", "\"Last rider standing\": "})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

TEST(Program, HeadlessRunsKeepTheirSeedAndReportIt) {
    Scratch dir;
    // The first pair passes no `--seed` and expects 1, so a headless run without a seed is
    // repeatable rather than random; the second passes 7 and expects it back.
    for (const auto& [args, seed] : std::vector<std::pair<std::vector<std::string>, std::uint64_t>>{{{}, 1}, {{"--seed", "7"}, 7}}) {
        std::vector<std::string> all{"--headless", "--scene", "Arena", "--frames", "2", "--screen", "720x1280", "--data-dir", dir / "data",
                                     "--report", dir / "r.json", "--report-objects"};
        all.insert(all.end(), args.begin(), args.end());
        const ProgramRun run = RunProgram(all);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto report = Json(ReadWhole(dir / "r.json"));
        EXPECT_EQ(report["scene"]["index"], 2);
        EXPECT_EQ(report["frame"], 2);
        EXPECT_GT(report["objects"].size(), 10u) << "--report-objects";
        EXPECT_EQ(report["seed"], seed);
        const std::string line = "Seed " + std::to_string(seed);
        bool logged = false;
        // Compares the start of each log line, so the line may carry more text after the seed.
        for (const auto& l : report["log"]) logged |= l.get<std::string>().rfind(line, 0) == 0;
        EXPECT_TRUE(logged) << line;
    }
}

// The same launch runs twice. Without `--verbose` the start-up messages stay off stderr but are
// kept in the report's log; with it they appear on stderr too.
TEST(Program, AnalyticsStartUpIsDebugLevel) {
    Scratch dir;
    const std::vector<std::string> run{"--headless", "--frames", "3", "--data-dir", dir / "data", "--report", dir / "r.json"};
    const ProgramRun quiet = RunProgram(run);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("Init App Analytics"), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("Attribution"), std::string::npos) << quiet.err;
    const auto log = Json(ReadWhole(dir / "r.json"))["log"];
    // The log entries are JSON strings, and `find` compares them whole, so the message has to be
    // an entry of its own.
    EXPECT_NE(std::find(log.begin(), log.end(), "Init App Analytics"), log.end()) << "still in the report's log";
    std::vector<std::string> verbose = run;
    verbose.push_back("--verbose");
    EXPECT_NE(RunProgram(verbose).err.find("Init App Analytics"), std::string::npos);
}

TEST(Program, ReportsGoToStreamsAndFifosWithoutReplacingThem) {
    Scratch dir;
    const std::vector<std::string> base{"--headless", "--frames", "2", "--data-dir", dir / "data", "--report"};
    // Standard output through its device name: the caller's file gets the report.
    std::vector<std::string> toStdout = base;
    toStdout.push_back("/dev/stdout");
    const ProgramRun run = RunProgram(toStdout);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Json(run.out)["frame"], 2) << run.out;
    // A FIFO, as a process substitution gives: written into, still a FIFO afterwards.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::string read;
    // The reader has to be started before the program: opening a FIFO for writing waits until
    // someone opens it for reading, and RunProgram returns after the program has ended. Started
    // afterwards, the two would wait for each other forever.
    std::thread reader([&] { read = ReadWhole(dir / "fifo"); });
    std::vector<std::string> toFifo = base;
    toFifo.push_back(dir / "fifo");
    const ProgramRun fifo = RunProgram(toFifo);
    // ReadWhole ends when the program closes its end of the FIFO. Joining before `read` is used
    // also keeps the two threads from touching the string at the same time.
    reader.join();
    EXPECT_EQ(fifo.exitCode, 0) << fifo.err;
    EXPECT_EQ(Json(read)["frame"], 2);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

TEST(Program, AReadOnlyReportIsRefusedNotReplaced) {
    Scratch dir;
    dir.Write("r.json", "mine\n");
    // The folder stays writable, so a new file could still be renamed over this one despite its
    // permissions. The run has to notice the read-only file and leave its text as it was.
    fs::permissions(dir / "r.json", fs::perms::owner_read | fs::perms::group_read);
    const ProgramRun run = RunProgram({"--headless", "--frames", "1", "--data-dir", dir / "data", "--report", dir / "r.json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("read-only"), std::string::npos) << run.err;
    EXPECT_EQ(ReadWhole(dir / "r.json"), "mine\n");
}

TEST(Program, SummaryOfABotsOnlyMatchAsMakePlayShowsIt) {
    Scratch dir;
    const ProgramRun run = RunProgram({"--headless", "--scene", "2", "--seconds", "125", "--bots-only", "--summary", "--data-dir", dir / "data"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Winner: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Final leaderboard"), std::string::npos);
}

TEST(Program, SummaryPrintsNoControlCharactersOfAStoredName) {
    Scratch dir;
    fs::create_directories(dir / "data");
    dir.Write("data/settings.json", R"({"PlayerName": "\u001b[2J\u001b]0;pwned\u0007Rex\u202e", "tutorial": 3})");
    const ProgramRun run = RunProgram({"--headless", "--scene", "2", "--seconds", "1", "--summary", "--data-dir", dir / "data"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The control characters are dropped and the printable ones around them stay: ESC "[2J" ESC
    // "]0;pwned" BEL "Rex" becomes "[2J]0;pwnedRex".
    EXPECT_NE(run.out.find("[2J]0;pwnedRex (you)"), std::string::npos) << run.out;
    // Where char is signed, the bytes of UTF-8 text are negative and would fail the comparison
    // without the cast.
    for (char c : run.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
    // These three bytes are U+202E in UTF-8. Each is above 0x20, so the loop before cannot catch
    // them and they need a check of their own.
    EXPECT_EQ(run.out.find("\xE2\x80\xAE"), std::string::npos);
}

// The data folder starts out missing, so the script plays from a player without settings, and the
// tutorial step and name in the report come from this run.
TEST(Program, ScriptedRunsReplayTheReadmesFirstLaunch) {
    Scratch dir;
    const ProgramRun run = RunProgram({"--headless", "--input", Data("first_launch.json"), "--seconds", "60", "--data-dir", dir / "data",
                                       "--report", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = Json(run.out);
    EXPECT_EQ(report["settings"]["tutorial"], 3) << "the tutorial was finished";
    EXPECT_NE(report["settings"]["PlayerName"], "");
}

// The window: the README's screenshot command, the two scenes opened by name, --report.
TEST(ProgramWindow, TheReadmesWindowCommandsRun) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    Scratch dir;
    const ProgramRun shot = RunProgram({"--scene", "2", "--screen", "540x960", "--seconds", "3", "--input",
                                        TILTYARD_SOURCE_DIR "/docs/arena-press.json", "--screenshot", dir / "arena.png", "--data-dir", dir / "data"});
    EXPECT_EQ(shot.exitCode, 0) << shot.err;
    // A PNG file starts with a non-ASCII byte followed by these three letters, hence the offset of
    // 1.
    EXPECT_EQ(ReadWhole(dir / "arena.png").substr(1, 3), "PNG");
    for (const char* scene : {"SeaShot", "Playground"}) {
        SCOPED_TRACE(scene);
        const ProgramRun run = RunProgram({"--scene", scene, "--frames", "20", "--data-dir", dir / "data", "--report", dir / "r.json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto report = Json(ReadWhole(dir / "r.json"));
        EXPECT_EQ(report["scene"]["name"], scene) << "--report works in the window too";
        EXPECT_EQ(report["frame"], 20);
    }
}

TEST(ProgramWindow, TwoLaunchesWithoutASeedRollDifferentNames) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    Scratch dir;
    dir.Write("play.json", R"([{"t": 0.1, "click": "PlayButton"}])");
    // `data` names both the data folder and the report, so each launch starts without a saved name
    // and overwrites no other launch's report. `more` adds options for a single launch.
    auto launch = [&](const std::string& data, std::vector<std::string> more) {
        std::vector<std::string> args{"--scene", "0", "--frames", "12", "--input", dir / "play.json", "--data-dir", dir / data,
                                      "--report", dir / (data + ".json")};
        args.insert(args.end(), more.begin(), more.end());
        const ProgramRun run = RunProgram(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Json(ReadWhole(dir / (data + ".json")));
    };
    const auto first = launch("one", {}), second = launch("two", {});
    EXPECT_NE(first["seed"], second["seed"]);
    EXPECT_NE(first["settings"]["PlayerName"], "");
    // Two fresh seeds roll the same two words once in a few thousand launches; a third launch
    // tells that apart from every launch rolling the same name.
    const bool differ = first["settings"]["PlayerName"] != second["settings"]["PlayerName"] ||
                        launch("four", {})["settings"]["PlayerName"] != first["settings"]["PlayerName"];
    EXPECT_TRUE(differ) << "every launch rolled " << first["settings"]["PlayerName"];
    // The seed a launch reports plays it again.
    const auto again = launch("three", {"--seed", std::to_string(first["seed"].get<std::uint64_t>())});
    // The third launch has a fresh folder of its own, so the equal name can come from the seed but
    // not from saved settings.
    EXPECT_EQ(again["settings"]["PlayerName"], first["settings"]["PlayerName"]);
}
