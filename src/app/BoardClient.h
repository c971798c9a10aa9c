#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tiltyard::app {

// The daily board's address of `--board URL`: "http://host[:port]" with no path. False, with a
// reason, for anything else (an https address needs a proxy in front of the board).
bool ParseBoardAddress(const std::string& url, std::string& host, int& port, std::string& error);

// The window's and the headless runner's side of the daily board. What it keeps lives in
// board.json in the data folder: the player's choice ("consent", off until set), a random
// player id, the entries not sent yet and the entry sent for each day. An entry is the daily's
// replay, the chosen name and that id, nothing else; what cannot be sent waits for the next
// launch. The network is used on a thread of its own, never by the frame loop.
class BoardClient {
public:
    BoardClient(std::string host, int port);
    ~BoardClient();
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;

    // A daily's result was kept (its replay's text): on the board when the player chose so and
    // nothing went for that day yet.
    void DailyKept(const std::string& replayText);
    // Waits until nothing is on its way (the headless runner, before it ends).
    void Settle();

private:
    void Send();
    void Kick();

    std::string host_;
    int port_;
    std::mutex mutex_;
    std::thread worker_;
    bool running_ = false;
};

// The client of `--board`, or none without one (then nothing goes to the network).
std::unique_ptr<BoardClient> StartBoardClient(const std::string& address);

}  // namespace tiltyard::app
