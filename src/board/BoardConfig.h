#pragma once
#include <string>
#include <vector>

#include "board/Verifier.h"

namespace tiltyard::board {

// Everything a board is told, from its config file and its command line (the line wins).
// The config file has one `key = value` a line, the keys the long options without "--".
struct BoardConfig {
    std::string listen = "127.0.0.1";
    int port = 8787;
    std::string portFile;  // the port in use written here once listening (port 0 picks a free one)
    std::string database = "sqlite:tiltyard-board.db";
    int workers = 1;       // verifying threads, each running one replay process at a time
    bool serve = true;     // answer HTTP
    bool verify = true;    // run verifiers
    std::string pageOrigin;  // the page's origin, the only one CORS lets in; none: no CORS
    std::string staticDir;   // a folder served at / (the page, for `make serve`)
    std::size_t maxReplayBytes = 4u << 20;
    int submitsPerMinute = 10;   // per address
    int readsPerMinute = 600;    // per address
    long long leaseSeconds = 120;
    std::vector<std::string> builds;
    std::string acceptTuningFile;
    std::string today;  // taken as today (tests); empty: the clock
    VerifierLimits limits;
    DailyRules rules;
};

// Reads the command line (and the config file it names) into `config`. Returns -1 to go on,
// else the exit code (0 after --help, 2 with `message` on a bad option or file).
int ParseBoardOptions(int argc, char** argv, BoardConfig& config, std::string& message);
std::string BoardHelp();

}  // namespace tiltyard::board
