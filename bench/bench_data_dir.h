#pragma once
// A data folder of the benchmark's own, so no run touches the user's settings. Removed with
// everything in it when it goes.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

struct BenchDataDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tiltyard-bench-" + std::to_string(::getpid()));
    BenchDataDir() = default;
    ~BenchDataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchDataDir(const BenchDataDir&) = delete;
    BenchDataDir& operator=(const BenchDataDir&) = delete;
};
