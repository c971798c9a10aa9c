/*
 * Queues replays that carry a day in board.json and posts them to a board server from a background
 * thread. DailyKept adds an entry to the file and calls Kick, which starts Send unless it is
 * already running; Send posts the first entry, removes it once the answer is final, and goes on
 * until the queue is empty or a step fails. The file is the only hand-over between the two, so
 * each change is a read, an edit and a write under mutex_. Send clears running_ under the same
 * lock in which it finds the queue empty, so an entry written just then is not left without a
 * sender.
 */
#include "app/BoardClient.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Settings.h"
#include "engine/CleanText.h"

#ifndef __EMSCRIPTEN__
#include <httplib.h>
#endif

namespace tiltyard::app {
namespace {

// 8 * 1,048,576 = 8,388,608 bytes; a larger file is not parsed and counts as holding nothing.
constexpr std::size_t kMostStateBytes = 8u << 20;

std::string StatePath() { return AppPaths::DataDir() + "/board.json"; }

// What board.json holds; anything unreadable reads as nothing kept (off, no entries).
nlohmann::json ReadState() {
    nlohmann::json state = nlohmann::json::object();
    if (const auto text = ReadTextFile(StatePath()); text && text->size() <= kMostStateBytes) {
        // With exceptions off, broken JSON gives a discarded value, which is no object, so the
        // empty state stays.
        nlohmann::json read = nlohmann::json::parse(*text, nullptr, false);
        if (read.is_object()) state = std::move(read);
    }
    // On a missing key operator[] adds a null, so this covers both an absent and a wrongly typed
    // value; the callers index and append without checking again.
    if (!state["pending"].is_array()) state["pending"] = nlohmann::json::array();
    if (!state["sent"].is_object()) state["sent"] = nlohmann::json::object();
    return state;
}

bool WriteState(const nlohmann::json& state) {
    std::string error;
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default one
    // would throw.
    if (WriteDataFileAtomic(StatePath(), state.dump(1, ' ', false, nlohmann::json::error_handler_t::replace), &error)) return true;
    std::fprintf(stderr, "tiltyard: the board's entry cannot be kept: %s\n", CleanForDisplay(error, 300).c_str());
    return false;
}

// ASCII only, whatever the locale.
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool HexDigit(char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IdChar(char c) { return Letter(c) || Digit(c) || c == '_' || c == '-'; }

// 8 to 64 letters, digits, '_' or '-'; read without a regex, which the sanitizer build's
// warnings refuse.
bool IsPlayerId(const std::string& id) {
    return id.size() >= 8 && id.size() <= 64 && std::all_of(id.begin(), id.end(), IdChar);
}

// Keeps a well-formed id, so later entries carry the same player. A new one, 32 hex digits, is put
// only into the given state; the caller has to write that state or the next call rolls another.
std::string PlayerId(nlohmann::json& state) {
    if (state["player"].is_string() && IsPlayerId(state["player"].get<std::string>())) return state["player"];
    std::random_device random;
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[random() % 16];
    state["player"] = id;
    return id;
}

// Only the name the player chose, without control characters; the board cleans it further.
std::string CleanName(const std::string& name) {
    std::string clean;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
    return clean.empty() ? "Rider" : clean.substr(0, 256);
}

}  // namespace

// On success host has no brackets and port is 1 to 65535. Both are filled in along the way, so
// after a false return they may hold partial values and only error counts.
bool ParseBoardAddress(const std::string& url, std::string& host, int& port, std::string& error) {
    // http://, a name or dotted address or a bracketed IPv6 one, an optional :port of 1 to 5
    // digits, an optional closing '/'.
    const auto bad = [&] {
        error = "--board takes an address like http://127.0.0.1:8787 (http, a host, a port), not '" + CleanForDisplay(url, 200) + "'";
        return false;
    };
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return bad();
    std::string_view rest(url);
    rest.remove_prefix(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    std::size_t hostEnd = 0;
    if (!rest.empty() && rest.front() == '[') {
        hostEnd = rest.find(']');
        // For empty brackets ']' stands at index 1, which is refused here; a host of one character
        // puts it at 2.
        if (hostEnd == std::string_view::npos || hostEnd < 2) return bad();
        const std::string_view inside = rest.substr(1, hostEnd - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) { return HexDigit(c) || c == ':'; }))
            return bad();
        host = std::string(inside);
        ++hostEnd;
    } else {
        while (hostEnd < rest.size() &&
               (Letter(rest[hostEnd]) || Digit(rest[hostEnd]) || rest[hostEnd] == '.' || rest[hostEnd] == '-'))
            ++hostEnd;
        if (hostEnd == 0) return bad();
        host = std::string(rest.substr(0, hostEnd));
    }
    // What follows the host must be empty or a port: "board:9000" leaves ":9000", while "board/x"
    // leaves "/x" and is refused for not starting with ':'.
    const std::string_view portText = rest.substr(hostEnd);
    port = 80;
    if (!portText.empty()) {
        const std::string_view digits = portText.substr(1);
        if (portText.front() != ':' || digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), Digit))
            return bad();
        // At most five digits, so the value is 99999 or less and stoi cannot overflow; 0 and 65536
        // upwards fall to the range check below.
        port = std::stoi(std::string(digits));
    }
    if (port < 1 || port > 65535) {
        error = "--board: the port must be 1 to 65535";
        return false;
    }
    return true;
}

// Returns null both for no address and for one that does not parse, and the reason is not passed
// on, so the caller must be ready for null.
std::unique_ptr<BoardClient> StartBoardClient(const std::string& address) {
    if (address.empty()) return nullptr;
    std::string host, error;
    int port = 0;
    if (!ParseBoardAddress(address, host, port, error)) return nullptr;
    return std::make_unique<BoardClient>(std::move(host), port);
}

BoardClient::BoardClient(std::string host, int port) : host_(std::move(host)), port_(port) {
    // What waited from an earlier launch goes now.
    Kick();
}

// The worker uses this object through its captured this, and destroying a std::thread that is
// still joinable ends the program, so it is joined first.
BoardClient::~BoardClient() { Settle(); }

void BoardClient::Settle() {
    std::thread done;
    {
        std::lock_guard lock(mutex_);
        // Only the move is done under the lock. Send needs mutex_ to finish, so joining while
        // holding it would deadlock.
        done = std::move(worker_);
    }
    if (done.joinable()) done.join();
}

void BoardClient::DailyKept(const std::string& replayText) {
    const nlohmann::json replay = nlohmann::json::parse(replayText, nullptr, false);
    if (!replay.is_object() || !replay["today"].is_string()) return;
    const std::string day = replay["today"];
    {
        std::lock_guard lock(mutex_);
        nlohmann::json state = ReadState();
        // Consent must be exactly true; a missing key reads as null and stops here. A day already
        // sent or still waiting is not queued twice.
        if (state["consent"] != true || state["sent"].contains(day)) return;
        for (const auto& waiting : state["pending"])
            if (waiting.is_object() && waiting["day"] == day) return;
        // The replay goes as the game wrote it, not through a second formatting of its numbers.
        const std::string body = "{\"name\":" + nlohmann::json(CleanName(GameSettings().GetString("PlayerName"))).dump() +
                                 ",\"player\":" + nlohmann::json(PlayerId(state)).dump() + ",\"replay\":" + replayText + "}";
        state["pending"].push_back({{"day", day}, {"body", body}});
        // Send reads its work from the file alone, so without a successful write there is nothing
        // to start it for. The write also saves an id PlayerId may just have made.
        if (!WriteState(state)) return;
    }
    // Kick locks mutex_ itself, so it is called after the block above has released it.
    Kick();
}

void BoardClient::Kick() {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        // The running Send reads the file again before each post, so it can pick up the new entry
        // itself.
        if (running_) return;
        running_ = true;
        // A thread that has run to its end is still joinable, and assigning over it would end the
        // program; it is moved out here and joined without the lock.
        finished = std::move(worker_);
    }
    if (finished.joinable()) finished.join();
    std::lock_guard lock(mutex_);
    worker_ = std::thread([this] { Send(); });
}

// Sends what waits, oldest first; what the network could not take stays for the next launch.
void BoardClient::Send() {
#ifndef __EMSCRIPTEN__
    httplib::Client client(host_, port_);
    // Timeouts in seconds. Settle joins this thread, so a silent server would otherwise hold up
    // the shutdown.
    client.set_connection_timeout(3);
    client.set_read_timeout(10);
    client.set_write_timeout(10);
    for (;;) {
        std::string day, body;
        {
            std::lock_guard lock(mutex_);
            nlohmann::json state = ReadState();
            auto& pending = state["pending"];
            // Malformed entries at the front are dropped, since they could never be posted and
            // would block those behind them.
            while (!pending.empty() && !(pending[0].is_object() && pending[0]["day"].is_string() && pending[0]["body"].is_string()))
                pending.erase(pending.begin());
            if (pending.empty()) {
                running_ = false;
                return;
            }
            day = pending[0]["day"];
            body = pending[0]["body"];
        }
        // Posted without the lock, so DailyKept can queue another day while the network is slow.
        const auto answer = client.Post("/api/daily/" + day + "/entries", body, "application/json");
        // No answer, 429 and 5xx are taken as passing trouble and leave the entry in the file; any
        // other status settles it, accepted or refused.
        if (!answer || answer->status == 429 || answer->status >= 500) {
            std::fprintf(stderr, "tiltyard: the board cannot be reached just now; the entry of %s waits for the next launch\n", day.c_str());
            std::lock_guard lock(mutex_);
            running_ = false;
            return;
        }
        const nlohmann::json reply = nlohmann::json::parse(answer->body, nullptr, false);
        std::lock_guard lock(mutex_);
        // Read afresh, because DailyKept may have added an entry during the post; writing back the
        // earlier copy would lose it.
        nlohmann::json state = ReadState();
        auto& pending = state["pending"];
        if (!pending.empty() && pending[0].is_object() && pending[0]["day"] == day) pending.erase(pending.begin());
        if (reply.is_object() && reply["id"].is_number_integer()) {
            state["sent"][day] = reply["id"];
            std::fprintf(stderr, "tiltyard: the daily of %s is on the board as entry %lld\n", day.c_str(), reply["id"].get<long long>());
        } else {
            const std::string why = reply.is_object() && reply["error"].is_string() ? reply["error"].get<std::string>() : "HTTP " + std::to_string(answer->status);
            std::fprintf(stderr, "tiltyard: the board refused the daily of %s: %s\n", day.c_str(), CleanForDisplay(why, 300).c_str());
        }
        // If the removal is not on disk, the next round would read and post the same entry again
        // without end, so the loop stops.
        if (!WriteState(state)) {
            running_ = false;
            return;
        }
    }
#else
    // The page has a board client of its own; this build sends nothing.
    (void)port_;
    (void)host_;
    std::lock_guard lock(mutex_);
    // Cleared as in the native build, or each later Kick would return early; the entries stay in
    // the file.
    running_ = false;
#endif
}

}  // namespace tiltyard::app
