#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tiltyard::app {

// The `tiltyard` command line.
struct Options {
    bool headless = false;
    std::string scene;  // build index or name; empty: the default scene
    std::uint64_t seed = 1;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string inputFile;
    int screenWidth = 1080, screenHeight = 1920;
    bool screenGiven = false;
    std::string reportFile;  // "-" for standard output
    std::string dataDir;
    bool reportObjects = false;
    bool summary = false;
    bool botsOnly = false;
    std::string screenshot;
    std::string cleanNames;
    // Replays and the arena's tuning.
    std::string recordFile;
    std::string replayFile;
    std::string tuningFile;
    bool probeWindow = false;
    bool help = false;
    bool version = false;
};

// Parses argv; false with a one-line reason for the first bad option.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();
// "tiltyard VERSION" as --version prints it.
const char* VersionText();

}  // namespace tiltyard::app
