/*
 * Claims an empty folder in the constructor, hands out paths and writes files inside it, and
 * deletes it all in the destructor.
 */
#pragma once
// A scratch folder of the test's own, named after the test, removed (read-only parts too) at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tiltyard::test {

struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& prefix) {
        // Null when no test is running, so construct this only within a test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterized names contain slashes, which would nest folders: "A/B" and "C/0" give
        // "A-B-C-0".
        for (char& c : name)
            if (c == '/') c = '-';
        path = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "-" + name);
        // Two live objects with the same prefix in one test would share this path, and the second
        // would wipe the first's files.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        // The error_code overloads keep a failed cleanup from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::all, ec);
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(path / name, std::ios::binary) << text; }
};

}  // namespace tiltyard::test
