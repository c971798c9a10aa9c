#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"

using namespace tiltyard;

namespace {
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("tiltyard-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    s.SetString("tutorial", "x");
    EXPECT_EQ(s.GetInt("tutorial"), 0) << "a string is not an int";
}

TEST(Settings, SurviveARestart) {
    TempDir dir;
    {
        Settings s;
        s.Open(std::make_unique<FileSettingsBackend>(dir.File("settings.json")));
        s.SetString("PlayerName", "Brave Pebble \xC3\xA9");
        s.SetInt("tutorial", 3);
    }
    Settings again;
    again.Open(std::make_unique<FileSettingsBackend>(dir.File("settings.json")));
    EXPECT_EQ(again.GetString("PlayerName"), "Brave Pebble \xC3\xA9");
    EXPECT_EQ(again.GetInt("tutorial"), 3);
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename(), "settings.json") << "no temporary file left behind";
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
    for (auto& line : Log().Lines()) reports += line.find("Settings:") == 0;
    EXPECT_GE(reports, 1);
    bool keptAside = false;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        keptAside |= e.path().filename().string().find("settings.json.corrupt-") == 0;
    EXPECT_TRUE(keptAside);
    s.SetInt("tutorial", 3);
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
    for (Bad b : {Bad{"[\"a\", 3]", "entry 1 is not a string"}, {"{}", "not a JSON array"}, {"[\"a\"", "not valid JSON"}}) {
        EXPECT_FALSE(ParseStringArray(b.text, out, error));
        EXPECT_EQ(error, b.reason);
        EXPECT_TRUE(out.empty());
    }
    const std::string written = WriteStringArray({"Ann", "", "Bo"});
    EXPECT_TRUE(ParseStringArray(written, out, error));
    EXPECT_EQ(out.size(), 3u);
    EXPECT_NE(written.find("\n"), std::string::npos) << "one element per line";
}
