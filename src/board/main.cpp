/*
 * Starts the board's server process, or with "backup" or "migrate" as the first word does that one
 * job and exits. For a normal start the options are parsed into a BoardConfig, the stop signals
 * are blocked, and only then is the Board built, opened and run.
 */
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "board/BoardConfig.h"
#include "board/BoardServer.h"

using namespace tiltyard::board;

namespace {
int Backup(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tiltyard-board backup SQLITE-FILE OUT-FILE\n");
        return 2;
    }
    std::string error;
    if (!BackupSqlite(SqlitePath(argv[2]), argv[3], error)) {
        std::fprintf(stderr, "tiltyard-board: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "backup") return Backup(argc, argv);
    const bool migrateOnly = argc >= 2 && std::string(argv[1]) == "migrate";
    BoardConfig config;
    std::string message;
    // For "migrate" the arguments shift by one, so that word takes the place of the program's
    // name. A negative code means go on.
    const int code = ParseBoardOptions(argc - (migrateOnly ? 1 : 0), argv + (migrateOnly ? 1 : 0), config, message);
    if (code == 0) {
        std::fputs(message.c_str(), stdout);
        return 0;
    }
    if (code > 0) {
        std::fprintf(stderr, "tiltyard-board: %s\n", message.c_str());
        return code;
    }
    if (migrateOnly) {
        config.verify = false;
        config.workers = 0;
    }
    // Signals are taken by one thread of their own, so every other thread runs undisturbed.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // Must come before any thread is started: threads inherit the mask, and sigwait needs the
    // signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Board board(config);
    if (!board.Open()) return 1;
    if (migrateOnly) return 0;
    // Detached, since joining would wait for ever if Run returned without a signal.
    std::thread([&board, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        board.Stop();
    }).detach();
    return board.Run();
}
