#pragma once
// A fresh data folder for one test, as `--data-dir` gives the game: settings and data files
// live there, never in the user's real folders. Everything is undone when it goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/DataStore.h"
#include "engine/Files.h"
#include "engine/Settings.h"

namespace tiltyard::test {

class TempDataDir {
public:
    TempDataDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        path = std::filesystem::temp_directory_path() / ("tiltyard-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        AppPaths::UseDataDir(path.string());
        GameSettings().OpenDefault();
        GameRecords().OpenDefault("records.json");
    }
    ~TempDataDir() {
        GameSettings().Close();
        GameRecords().Close();
        AppPaths::UseDefaults();
        std::filesystem::remove_all(path);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    std::string File(const char* name) const { return (path / name).string(); }
    // What the next launch would read: the settings as stored on disk.
    static void Relaunch() { GameSettings().OpenDefault(); }

    std::filesystem::path path;
};

}  // namespace tiltyard::test
