/*
 * Checks how settings travel between memory and their JSON file: default reads, saves, broken or
 * odd files, and two instances on one path. File tests put a file into a TempDir, open a Settings
 * on it through FileSettingsBackend and look at what was read, logged or written back; where no
 * real file is needed, CountingBackend holds the text in memory. TempDir is declared ahead of the
 * Settings, so the directory still exists when the Settings is destroyed. GameSettings() and Log()
 * are shared by the whole process, so tests that silence the log or open the shared settings undo
 * that before they end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"

using namespace tiltyard;

namespace {
// A directory of the running test's own, named after the run's seed and the test. It can only be
// made inside a test, since current_test_info() is null elsewhere. One at a time: a second one in
// the same test gets the same name and would empty the first, so the loops below let each go
// before making the next.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("tiltyard-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that died before its destructor would otherwise be read as this
        // test's files.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
};
}  // namespace

TEST(Settings, MissingValuesReadZeroAndEmpty) {
    TempDir dir;
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(dir.File("settings.json")));
    EXPECT_EQ(s.GetInt("tutorial"), 0);
    EXPECT_EQ(s.GetString("PlayerName"), "");
    // The key now exists but holds text, so this zero comes from the type, not from the key being
    // absent.
    s.SetString("tutorial", "x");
    EXPECT_EQ(s.GetInt("tutorial"), 0) << "a string is not an int";
}

// The system's wish for less motion is the default; a stored choice, either way, beats it.
TEST(Settings, AStoredReducedMotionBeatsTheRunsDefault) {
    TempDir dir;
    GameSettings().Open(std::make_unique<FileSettingsBackend>(dir.File("settings.json")));
    const struct {
        bool fallback;
        int stored;  // -1: none stored
        bool reduced;
    } cases[] = {{false, -1, false}, {true, -1, true}, {true, 0, false}, {false, 1, true}};
    for (const auto& c : cases) {
        SetReducedMotionDefault(c.fallback);
        // Without a stored value the fallback has to show through, so the key must be gone;
        // storing 0 would be a choice against reduced motion.
        if (c.stored < 0)
            GameSettings().Clear();
        else
            GameSettings().SetInt(kReducedMotionSetting, c.stored);
        EXPECT_EQ(ReducedMotion(), c.reduced) << c.fallback << " " << c.stored;
    }
    // Both the default and the stored values live on past this test, so they are put back for the
    // tests that run after it in the same process.
    SetReducedMotionDefault(false);
    GameSettings().Clear();
    GameSettings().Close();
}

TEST(Settings, SurviveARestart) {
    TempDir dir;
    {
        // Neither Flush nor Close is called in this block: the values have to reach the file by
        // the time s is destroyed at the closing brace.
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(dir.File("settings.json")));
        // The two escaped bytes are one UTF-8 letter, so text beyond ASCII has to come through the
        // JSON unchanged too.
        s.SetString("PlayerName", "Brave Pebble \xC3\xA9");
        s.SetInt("tutorial", 3);
    }
    Settings again;
    again.Open(std::make_unique<FileSettingsBackend>(dir.File("settings.json")));
    EXPECT_EQ(again.GetString("PlayerName"), "Brave Pebble \xC3\xA9");
    EXPECT_EQ(again.GetInt("tutorial"), 3);
    // A lock file may stay beside the settings; anything else left in the directory fails the
    // test.
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().extension() != ".lock") {
            EXPECT_EQ(e.path().filename(), "settings.json") << "no temporary file left behind";
        }
}

TEST(Settings, CorruptFileIsReportedKeptAsideAndTreatedAsEmpty) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    ASSERT_TRUE(WriteTextFileAtomic(path, "{\"PlayerName\": \"Ann\", oops"));
    Log().Clear();
    Log().quiet = true;
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(path));
    EXPECT_EQ(s.GetString("PlayerName"), "");
    int reports = 0;
    // A find result of 0 means the line begins with the prefix; each such line adds one.
    for (auto& line : Log().Lines()) reports += line.find("Settings:") == 0;
    EXPECT_GE(reports, 1);
    bool keptAside = false;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        keptAside |= e.path().filename().string().find("settings.json.corrupt-") == 0;
    EXPECT_TRUE(keptAside);
    s.SetInt("tutorial", 3);
    // s stays open while the second instance reads, so the flush alone must have put the value
    // into the file.
    s.Flush();  // the frame loop's once-a-frame write
    Settings again;
    again.Open(std::make_unique<FileSettingsBackend>(path));
    EXPECT_EQ(again.GetInt("tutorial"), 3);
    Log().quiet = false;
}

TEST(Resources, StringArraysParseWithoutThrowing) {
    std::vector<std::string> out;
    std::string error;
    EXPECT_TRUE(ParseStringArray(R"(["a", "b c"])", out, error));
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b c"}));
    struct Bad {
        const char* text;
        const char* reason;
    };
    // Entries are counted from 0, so the 3 in ["a", 3] is entry 1. The vector still holds two
    // strings from the parse above when the first case runs, so finding it empty shows that a
    // failed parse clears it.
    for (Bad b : {Bad{"[\"a\", 3]", "entry 1 is not a string"}, {"{}", "not a JSON array"}, {"[\"a\"", "not valid JSON"}}) {
        EXPECT_FALSE(ParseStringArray(b.text, out, error));
        EXPECT_EQ(error, b.reason);
        EXPECT_TRUE(out.empty());
    }
    // The empty string in the middle must count as an element, which is why three are expected
    // back.
    const std::string written = WriteStringArray({"Ann", "", "Bo"});
    EXPECT_TRUE(ParseStringArray(written, out, error));
    EXPECT_EQ(out.size(), 3u);
    EXPECT_NE(written.find("\n"), std::string::npos) << "one element per line";
}

namespace {
// Counts the writes and keeps the last text.
class CountingBackend final : public SettingsBackend {
public:
    // The text stands for the file's contents; an empty one is reported by Load as a file that
    // does not exist.
    explicit CountingBackend(std::string text = {}) : text_(std::move(text)) {}
    bool Load(std::string& text, bool& exists) override {
        exists = !text_.empty();
        text = text_;
        return true;
    }
    bool Save(const std::string& text, std::string&) override {
        ++*saves;
        text_ = text;
        return true;
    }
    std::string Describe() const override { return "counting"; }
    // Shared, so that a test can copy the pointer before it moves the backend into a Settings and
    // go on counting afterwards.
    std::shared_ptr<int> saves = std::make_shared<int>(0);

private:
    std::string text_;
};

// Names of the files set aside in the directory. Directory iteration has no fixed order, so
// callers compare counts or sets, not positions.
std::vector<std::string> SetAsideFiles(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) names.push_back(e.path().filename().string());
    return names;
}
}  // namespace

TEST(Settings, KeysTheGameDoesNotKnowSurviveASaveUnchanged) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    // One of each JSON kind. The big number is past the signed 64-bit range but fits an unsigned
    // one, and the small one does not fit 32 bits, so passing them through an int or a double
    // would show.
    const auto theirs = nlohmann::json::parse(R"({
        "volume": 0.75, "flags": [1, "two", null], "window": {"x": 10, "y": [true, false]},
        "enabled": true, "nothing": null, "big": 12345678901234567890, "small": -9000000000,
        "label": "kept", "count": 7})");
    nlohmann::json file = theirs;
    file["PlayerName"] = "Ann";
    ASSERT_TRUE(WriteTextFileAtomic(path, file.dump()));
    {
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(path));
        EXPECT_EQ(s.GetString("PlayerName"), "Ann");
        s.SetInt("tutorial", 3);
        s.Close();
    }
    const auto saved = nlohmann::json::parse(*ReadTextFile(path));
    // Parsed values are compared, not text, so key order and spacing in the saved file are free to
    // change.
    for (auto& [key, value] : theirs.items()) EXPECT_EQ(saved.at(key), value) << key;
    EXPECT_EQ(saved.at("tutorial"), 3);
    EXPECT_EQ(saved.at("PlayerName"), "Ann");
}

TEST(Settings, AValueTheGameDoesNotReadReadsAsTheDefaultAndIsKeptAsItWas) {
    // A JSON fragment to splice into the file, the key to ask for, and the int that GetInt must
    // give for it.
    struct Case {
        const char* stored;
        const char* key;
        int reads;
    };
    // "tutorial" is any whole number (above 0 the arena); the switches and the palette have ranges.
    for (const Case c : {Case{R"("tutorial": 5)", "tutorial", 5}, {R"("tutorial": 7)", "tutorial", 7},
                         {R"("tutorial": -1)", "tutorial", -1}, {R"("tutorial": 3.5)", "tutorial", 0},
                         {R"("tutorial": 1e300)", "tutorial", 0}, {R"("tutorial": "3")", "tutorial", 0},
                         {R"("tutorial": 99999999999999999999)", "tutorial", 0}, {R"("Sound": 2)", "Sound", 0},
                         {R"("Music": -4)", "Music", 0}, {R"("Palette": 8)", "Palette", 0}, {R"("Palette": true)", "Palette", 0},
                         {R"("PlayerName": 5)", "PlayerName", 0}}) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        const std::string path = dir.File("settings.json");
        const std::string text = std::string(R"({"keep": [1], "PlayerName": "Ann", )") + c.stored + "}";
        ASSERT_TRUE(WriteTextFileAtomic(path, text));
        Log().Clear();
        Log().quiet = true;
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(path));
        EXPECT_EQ(s.GetInt(c.key), c.reads);
        // The PlayerName case repeats a key already in the text, and the parser keeps the later
        // value, so the name there is 5 and no longer Ann.
        if (std::string(c.key) != "PlayerName") {
            EXPECT_EQ(s.GetString("PlayerName"), "Ann") << "the rest of the file is read";
        }
        EXPECT_TRUE(SetAsideFiles(dir.path).empty());
        // A change to some other key is needed to cause a save; with nothing changed, nothing
        // would be written and the comparison below would prove little.
        s.SetInt("Other", 1);
        s.Close();
        Log().quiet = false;
        // The expected file is the original text parsed again plus the one new key, so a 3.5 or an
        // out-of-range 8 has to come back exactly as it was stored.
        auto stored = nlohmann::json::parse(text);
        stored["Other"] = 1;
        EXPECT_EQ(nlohmann::json::parse(*ReadTextFile(path)), stored) << "the stored value is written back untouched";
    }
}

TEST(Settings, AVibrationTheGameDoesNotReadIsLoggedAndReadsAsOn) {
    for (const char* stored : {R"("off")", R"("on")", "2", "true"}) {
        SCOPED_TRACE(stored);
        TempDir dir;
        const std::string path = dir.File("settings.json");
        ASSERT_TRUE(WriteTextFileAtomic(path, std::string(R"({"Vibration": )") + stored + "}"));
        Log().Clear();
        Log().quiet = true;
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(path));
        Log().quiet = false;
        // Has is asked rather than GetInt, because a missing key reads as 0 and that could not be
        // told from a stored 0.
        EXPECT_FALSE(s.Has("Vibration")) << "missing, which is on";
        int logged = 0;
        for (auto& line : Log().Lines()) logged += line.find("\"Vibration\" is") != std::string::npos;
        EXPECT_EQ(logged, 1);
    }
}

TEST(Settings, OnlyAFileThatIsNoSettingsAtAllIsSetAside) {
    // Well-formed JSON, but 100000 arrays deep: code that recurses once per level could run out of
    // stack on it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& text : {std::string("{\"PlayerName\": \"Ann\", oops"), std::string("[1, 2]"), std::string("\"Ann\""),
                                    "{\"PlayerName\": " + deep + "}"}) {
        // Cut short because the deep case is over 200000 characters long.
        SCOPED_TRACE(text.substr(0, 40));
        TempDir dir;
        const std::string path = dir.File("settings.json");
        ASSERT_TRUE(WriteTextFileAtomic(path, text));
        Log().Clear();
        Log().quiet = true;
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(path));
        Log().quiet = false;
        EXPECT_TRUE(s.Values().empty());
        EXPECT_EQ(SetAsideFiles(dir.path).size(), 1u);
        bool said = false;
        // Both phrases must be in the same line: what was wrong with the file, and what happens
        // now.
        for (auto& line : Log().Lines()) said |= line.find("is not a settings file") != std::string::npos && line.find("starting with empty settings") != std::string::npos;
        EXPECT_TRUE(said);
    }
}

TEST(Settings, AFifoOrAFolderInItsPlaceNeitherBlocksNorCrashesTheLaunch) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    // Opening a fifo for reading normally waits for a writer, and none exists here, so a
    // regression would show as a hang rather than as a failed expectation.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Log().Clear();
    Log().quiet = true;
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(path));  // would block on open without a writer
    Log().quiet = false;
    EXPECT_TRUE(s.Values().empty());
    bool said = false;
    for (auto& line : Log().Lines()) said |= line.find("not a regular file") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(Settings, ASaveKeepsWhatAnotherInstanceWroteMeanwhile) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    ASSERT_TRUE(WriteTextFileAtomic(path, R"({"PlayerName": "Ann", "Sound": 1, "Music": 1})"));
    Settings first, second;
    first.Open(std::make_unique<FileSettingsBackend>(path));
    second.Open(std::make_unique<FileSettingsBackend>(path));
    // Each instance still holds the other's old values: second has Sound 1 in memory when it
    // writes, and first has Music 1 and Ann when it closes. The result below only comes out if a
    // save merges its own changed keys into what the file holds now, instead of writing out its
    // whole memory.
    first.SetInt("Sound", 0);
    first.Flush();
    second.SetInt("Music", 0);
    second.SetString("PlayerName", "Bo");
    second.Flush();
    first.SetInt("tutorial", 3);
    first.Close();
    second.Close();
    EXPECT_EQ(nlohmann::json::parse(*ReadTextFile(path)),
              nlohmann::json::parse(R"({"PlayerName": "Bo", "Sound": 0, "Music": 0, "tutorial": 3})"));
}

TEST(Settings, TheValuesTheGameWritesAreAccepted) {
    for (const char* text : {R"({"tutorial": 0})", R"({"tutorial": 3})", R"({"PlayerName": ""})", R"({"Sound": 1, "Music": 0})"}) {
        SCOPED_TRACE(text);
        Settings s;
        s.Open(std::make_unique<CountingBackend>(text));
        // An empty player name has to count as a value that is present, or the third text would
        // leave nothing.
        EXPECT_FALSE(s.Values().empty());
    }
}

TEST(Settings, TwoSetAsidesInOneSecondAreBothKept) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    Log().quiet = true;
    for (const char* broken : {"{oops", "[also broken"}) {
        ASSERT_TRUE(WriteTextFileAtomic(path, broken));
        Settings s;
        // Opening moves the broken file out of the way, so the next turn writes a fresh one at the
        // same path; the second set-aside must not take the first one's name.
        s.Open(std::make_unique<FileSettingsBackend>(path));
    }
    Log().quiet = false;
    auto names = SetAsideFiles(dir.path);
    ASSERT_EQ(names.size(), 2u);
    std::set<std::string> texts;
    for (const auto& n : names) texts.insert(*ReadTextFile(dir.File(n.c_str())));
    EXPECT_EQ(texts, (std::set<std::string>{"{oops", "[also broken"}));
}

TEST(Settings, TemporariesOfAKilledWriteAreRemovedAtStartUp) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    ASSERT_TRUE(WriteTextFileAtomic(path, R"({"tutorial": 3})"));
    // A writer that no longer runs, and one that still does (this test's parent).
    const std::string dead = path + ".tmp.999999999", alive = path + ".tmp." + std::to_string(::getppid());
    // The suffix is the writer's process id. 999999999 is above the highest id Linux hands out
    // (4194304), so no running process can have it.
    ASSERT_TRUE(WriteTextFileAtomic(dead, "{\"tutor"));
    ASSERT_TRUE(WriteTextFileAtomic(alive, "{\"tutor"));
    Log().quiet = true;
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(path));
    Log().quiet = false;
    EXPECT_EQ(s.GetInt("tutorial"), 3);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive)) << "a running writer's file is left alone";
}

TEST(Settings, ASymlinkedFileIsWrittenThroughToItsTarget) {
    TempDir dir;
    std::filesystem::create_directories(dir.path / "dotfiles");
    const std::string target = dir.File("dotfiles/tiltyard.json"), link = dir.File("settings.json");
    ASSERT_TRUE(WriteTextFileAtomic(target, R"({"tutorial": 3})"));
    // A relative target is resolved from the link's own directory, not from the working directory.
    std::filesystem::create_symlink("dotfiles/tiltyard.json", link);
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(link));
    s.SetString("PlayerName", "Ann");
    s.Close();
    // Renaming a finished temporary onto the link's path would replace the link with a plain file,
    // so the save has to find the target first.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    const auto saved = nlohmann::json::parse(*ReadTextFile(target));
    EXPECT_EQ(saved.at("PlayerName"), "Ann");
    EXPECT_EQ(saved.at("tutorial"), 3);
}

TEST(Settings, AReadOnlyFileIsRefusedWithOneLineAndLeftAlone) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    ASSERT_TRUE(WriteTextFileAtomic(path, R"({"tutorial": 3})"));
    // A rename needs write permission on the directory only, so the file's mode alone would not
    // stop an atomic replacement; the refusal has to be deliberate.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Log().Clear();
    Log().quiet = true;
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(path));
    // Three changes with a flush after each, then a close, give several chances to complain, yet a
    // single line is expected.
    for (const char* typed : {"A", "An", "Ann"}) {  // a frame each
        s.SetString("PlayerName", typed);
        s.Flush();
    }
    s.Close();
    Log().quiet = false;
    // Compared as raw text, so even a rewrite with the same values but other spacing would fail.
    EXPECT_EQ(*ReadTextFile(path), R"({"tutorial": 3})");
    int lines = 0;
    for (auto& line : Log().Lines()) lines += line.find("read-only") != std::string::npos;
    EXPECT_EQ(lines, 1);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(Settings, TypingIsWrittenAtMostOnceASecondAndAtSceneChangesAndExit) {
    Runtime runtime;
    runtime.RegisterScene(0, "Typing", [](Scene&) {});
    runtime.RegisterScene(1, "Next", [](Scene&) {});
    runtime.LoadSceneNow(0);
    auto backend = std::make_unique<CountingBackend>();
    const std::shared_ptr<int> saves = backend->saves;
    // Time is moved by hand through this variable; the step given to Frame does not advance it.
    double now = 100;
    GameSettings().UseClock([&now] { return now; });
    GameSettings().Open(std::move(backend));
    for (const char* typed : {"Z", "Zo", "Zor", "Zorr", "Zorro"}) GameSettings().SetString("PlayerName", typed);
    EXPECT_EQ(*saves, 0) << "nothing written on each keystroke";
    // No write came before this one, so there is no second to wait out and the five changes go out
    // together.
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(*saves, 1);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(*saves, 1) << "no change, no write";
    // A keystroke a frame for most of a second: still no second write.
    for (int frame = 0; frame < 50; ++frame) {
        now += 1.0 / 60;
        GameSettings().SetString("PlayerName", "Zorro" + std::to_string(frame));
        runtime.Frame(1.0f / 60);
    }
    EXPECT_EQ(*saves, 1);
    // Now about 1.33 seconds after the first write, so the last text typed can go out.
    now += 0.5;
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(*saves, 2) << "a second on, the typing so far is written";
    // The clock has not moved since the second write, so only the scene change can let this one
    // through.
    GameSettings().SetInt("tutorial", 3);
    runtime.LoadScene(1);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(*saves, 3) << "the change is written when the scene changes, however soon";
    GameSettings().SetString("PlayerName", "Ann");
    GameSettings().Close();
    EXPECT_EQ(*saves, 4) << "and at exit";
    // The clock reads a local variable by reference and the shared settings outlive this test, so
    // it must be taken out before the function returns.
    GameSettings().UseClock(nullptr);
}

// Two instances saving at the same instant: each one's keys survive the other's writes.
TEST(Settings, TwoInstancesSavingAtOnceKeepEachOthersKeys) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    // Each thread opens a Settings of its own, so the two meet in the file as two programs would.
    // The prefixes keep their keys apart: a0 to a39 and b0 to b39, all 80 of which must be there
    // at the end.
    auto save = [&](const char* prefix) {
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(path));
        for (int i = 0; i < 40; ++i) {
            s.SetInt(std::string(prefix) + std::to_string(i), i);
            s.Flush();
        }
    };
    std::thread a(save, "a"), b(save, "b");
    // Both threads must be done, and their Settings destroyed, before the file is read for the
    // check.
    a.join();
    b.join();
    Settings after;
    after.Open(std::make_unique<FileSettingsBackend>(path));
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(after.Has("a" + std::to_string(i))) << i;
        EXPECT_TRUE(after.Has("b" + std::to_string(i))) << i;
    }
}

TEST(Settings, ANumberPastADoublesRangeCostsThatValueNotTheFile) {
    TempDir dir;
    const std::string path = dir.File("settings.json");
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before it is opened below. 1e400 is valid JSON but beyond a double's largest value,
    // about 1.8e308, unlike the 1e300 tried earlier; in the note the same characters are only
    // text.
    std::ofstream(path) << R"({"PlayerName": "Ann", "Sound": 1e400, "note": "1e400"})";
    Settings s;
    s.Open(std::make_unique<FileSettingsBackend>(path));
    EXPECT_EQ(s.GetString("PlayerName"), "Ann");
    EXPECT_EQ(s.GetInt("Sound"), 0) << "reads as the default";
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << "nothing set aside";
}
