#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/BoardConfig.h"
#include "board/BoardStore.h"

namespace httplib {
class Server;
}

namespace tiltyard::board {

// The cleaned name a player chose: no control characters, single spaces, at most the name
// field's 18 characters, and kept by the game's own name filter. Empty when none is left.
std::string CleanPlayerName(const std::string& name);
// A device's random player id: 8 to 64 letters, digits, '-' or '_'.
bool IsPlayerId(const std::string& id);
// Hex SHA-256 of `text`: a duplicate replay is the same document, however it was spaced.
std::string ReplayHash(const std::string& text);

// The board: its HTTP side over one store, and the verifier threads over stores of their own.
class Board {
public:
    explicit Board(BoardConfig config);
    ~Board();

    // Opens the database and brings its schema up to date; false with a logged reason.
    bool Open();
    // Starts the verifiers and, unless verify-only, listens; returns once Stop is called.
    int Run();
    void Stop();

private:
    void Route(httplib::Server& server);
    void VerifyLoop(int worker);

    BoardConfig config_;
    std::unique_ptr<BoardStore> store_;  // the HTTP side's, behind storeMutex_
    std::mutex storeMutex_;
    std::unique_ptr<httplib::Server> server_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stopping_{false};
    std::mutex wakeMutex_;
    std::condition_variable wake_;

    struct RateWindow;
    class RateLimiter;
    std::unique_ptr<RateLimiter> submits_, reads_;
};

}  // namespace tiltyard::board
