#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tiltyard::app {

// The `tiltyard` command line.
struct Options {
    bool headless = false;
    std::string scene;  // build index or name; empty: the default scene
    std::string mode;   // --mode NAME: the mode's scene; empty: none asked for
    std::uint64_t seed = 1;
    bool seedGiven = false;  // without --seed the window and the page draw a fresh seed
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
    double replaySpeed = 1;  // a window's playback: recorded seconds a second
    // The daily challenge: play the day's arena match; the day the game takes as today.
    bool daily = false;
    // The day's challenge opened by its shared link: a newcomer names a rider and reads the rules first.
    bool dailyLink = false;
    // Less motion unless the "ReducedMotion" setting says otherwise.
    bool reducedMotion = false;
    std::string date;
    // The daily board's address (http://host:port); empty: no board, no network.
    std::string board;
    bool probeWindow = false;
    bool help = false;
    bool version = false;
    bool verbose = false;  // debug-level log lines on stderr too
};

// Parses argv; false with a one-line reason for the first bad option.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
// The one-paragraph usage line printed after a bad option.
const char* UsageText();
// --help: every option, the controls, where files live and the exit codes.
std::string HelpText();
// The longest run --frames or --seconds may ask for (a frame count that still fits in a long).
inline constexpr long kMaxFrames = 1000L * 1000 * 1000;
// "tiltyard VERSION" as --version prints it.
const char* VersionText();

}  // namespace tiltyard::app
