/*
 * Takes daily replays over HTTP, stores them, and has worker threads judge them, so a player gets
 * an id at once and the verdict later. Open must come first: it builds the store and completes the
 * set of accepted builds, which request handlers and workers then read without a lock. Run starts
 * the workers and blocks in the server, or in a plain wait when not serving, until Stop sets the
 * shared flag. Request threads share one store behind a mutex, while each worker opens its own;
 * the two sides meet in the database, and a condition variable announces new entries.
 */
#include "board/BoardServer.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include <httplib.h>
#include <sys/socket.h>
#include <openssl/evp.h>

#include "board/BoardLog.h"
#include "engine/CleanText.h"
#include "engine/JsonFile.h"
#include "hud/CleanList.h"

namespace tiltyard::board {
namespace {
using nlohmann::json;

constexpr std::size_t kNameLimit = 18;  // the start scene's name field

void Answer(httplib::Response& res, int status, const json& body) {
    // The replace handler swaps invalid UTF-8 for the replacement character; with the default
    // handler dump would throw on such text and the request would end as a 500.
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& reason) { Answer(res, status, {{"error", reason}}); }

// Keys without a value are left out rather than sent as null, so a client must test for their
// presence. A place of 0 or less counts as no place.
json EntryJson(const Entry& e) {
    json j = {{"id", e.id}, {"day", e.day}, {"name", e.name}, {"status", e.status}, {"verified", e.status == "verified"}};
    if (!e.reason.empty()) j["reason"] = e.reason;
    if (e.place > 0) j["place"] = e.place;
    if (e.rank) j["rank"] = *e.rank;
    if (e.riders) j["riders"] = *e.riders;
    if (e.points) j["points"] = *e.points;
    if (e.knockOuts) j["knockOuts"] = *e.knockOuts;
    if (e.timeAlive) j["timeAlive"] = *e.timeAlive;
    return j;
}

json BoardJson(const std::string& day, const std::vector<Entry>& entries) {
    json list = json::array();
    for (const Entry& e : entries) list.push_back(EntryJson(e));
    return {{"day", day}, {"entries", std::move(list)}};
}

// Writes beside the target and renames over it, so a reader polling the path finds either the old
// file or the complete new one. The inner scope closes the stream before the rename.
bool WriteAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Keeps two cases apart: a missing parameter gives the default, while a present but unusable one
// gives nullopt, which callers answer with 400. The whole text must be the number, so with limits
// 1 to 100 "10" passes, but "10x", "+5", "" and "101" do not.
std::optional<long long> QueryNumber(const httplib::Request& req, const char* key, long long lo, long long hi,
                                     long long otherwise) {
    if (!req.has_param(key)) return otherwise;
    long long v = 0;
    const std::string text = req.get_param_value(key);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
    return v;
}
}  // namespace

std::string CleanPlayerName(const std::string& name) {
    std::string plain;
    // Bytes from 0x80 up pass through here because they may be parts of multi-byte UTF-8
    // characters; only ASCII controls and DEL are dropped.
    for (const unsigned char c : name)
        if (c >= 0x20 && c != 0x7f) plain += static_cast<char>(c);
    // Broken UTF-8 and the C1 controls become '?', so what is stored is printable text.
    const std::string printable = CleanForDisplay(plain, 400);
    std::string spaced;
    for (const char c : printable) {
        // Skips a space at the start or after another space, so "  Ann   Lee" becomes "Ann Lee";
        // the loop after this one trims the end.
        if (c == ' ' && (spaced.empty() || spaced.back() == ' ')) continue;
        spaced += c;
    }
    while (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
    std::string cut;
    std::size_t characters = 0;
    // Counts characters, not bytes, by reading each sequence's length from its lead byte: 0xC3
    // means 2 bytes, 0xE2 means 3. Eighteen two-byte letters therefore fit as 36 bytes, and a
    // character is never split. The cut can land just after a space, hence the second trim below.
    for (std::size_t i = 0; i < spaced.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(spaced[i]);
        if (lead >= 0xf0) length = 4;
        else if (lead >= 0xe0) length = 3;
        else if (lead >= 0xc0) length = 2;
        if (++characters > kNameLimit) break;
        cut += spaced.substr(i, length);
        i += length;
    }
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    // The filter must hand the name back unchanged as its first line. A name it drops or alters is
    // refused as a whole, and the caller sees the empty string.
    if (cut.empty() || CleanList::KeptLines(cut).empty() || CleanList::KeptLines(cut).front() != cut) return {};
    return cut;
}

bool IsPlayerId(const std::string& id) {
    if (id.size() < 8 || id.size() > 64) return false;
    for (const char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

std::string ReplayHash(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Writes the high half of each byte first, so 0xAF becomes "af" and the 32-byte SHA-256 digest
    // becomes 64 characters.
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Requests an address may make in the current minute. Kept in memory only: no address is stored.
class Board::RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    bool Allow(const std::string& address) {
        const long long minute = NowMs() / 60000;
        const std::lock_guard lock(mutex_);
        // Counts belong to one clock minute, and the first request of a new minute clears them for
        // all addresses. That also keeps the map from holding more than one minute's addresses.
        if (minute != minute_) {
            counts_.clear();
            minute_ = minute;
        }
        // A new address starts at 0 and is counted before the comparison, so with a limit of 10
        // the tenth request passes and the eleventh is refused. Refused requests are counted too.
        return ++counts_[address] <= perMinute_;
    }

private:
    int perMinute_;
    std::mutex mutex_;
    long long minute_ = 0;
    std::unordered_map<std::string, int> counts_;
};

// The limiters read config_, not the parameter, which has already been moved from. This relies on
// config_ being declared before them in the class, as members are initialised in declaration
// order.
Board::Board(BoardConfig config)
    : config_(std::move(config)),
      submits_(std::make_unique<RateLimiter>(config_.submitsPerMinute)),
      reads_(std::make_unique<RateLimiter>(config_.readsPerMinute)) {}

// Destroying a thread that is still joinable ends the program, so the workers are stopped and
// joined here in case Run did not get to it. After a normal Run the list is already empty.
Board::~Board() {
    Stop();
    for (auto& t : workers_)
        if (t.joinable()) t.join();
}

bool Board::Open() {
    try {
        store_ = std::make_unique<BoardStore>(OpenDatabase(config_.database));
        store_->Migrate();
    } catch (const std::exception& e) {
        Log("error", "database.open", {{"error", CleanForDisplay(e.what(), 300)}});
        return false;
    }
    std::string error;
    const std::string own = VerifierBuild(config_.limits, error);
    // This machine's own verifier build is accepted without being configured. Failing to learn it
    // is fatal only when verifying; a board that just serves goes on with the configured builds.
    if (!own.empty()) config_.rules.builds.insert(own);
    else if (config_.verify) {
        Log("error", "verifier.start", {{"error", error}});
        return false;
    }
    for (const auto& b : config_.builds) config_.rules.builds.insert(b);
    Log("info", "board.open",
        {{"database", IsPostgresUrl(config_.database) ? "postgresql" : "sqlite"},
         {"schema", store_->SchemaVersion()},
         {"builds", config_.rules.builds},
         {"buildCommits", config_.rules.buildCommits},
         {"workers", config_.workers}});
    return true;
}

// The flag is set before the notification so that a woken thread sees it. Calling this again is
// harmless, which matters because Run and the destructor both do so.
void Board::Stop() {
    stopping_ = true;
    wake_.notify_all();
    if (server_) server_->stop();
}

// Each round claims one entry under a lease, judges it and stores the verdict. The stop flag is
// read only between rounds, so joining a worker waits for the replay it is busy with.
void Board::VerifyLoop(int worker) {
    std::unique_ptr<BoardStore> store;
    while (!stopping_) {
        try {
            // The store belongs to this thread, so no storeMutex_ is needed and a long replay
            // doesn't hold up HTTP requests. Opening it inside the try means a database that is
            // down is retried instead of ending the thread.
            if (!store) store = std::make_unique<BoardStore>(OpenDatabase(config_.database));
            const auto claim = store->Claim(NowMs(), config_.leaseSeconds * 1000);
            if (!claim) {
                std::unique_lock lock(wakeMutex_);
                // The timeout is needed as well as the notification: an entry whose lease ran out
                // becomes claimable without anyone signalling it. Waking early does no harm,
                // because the loop just tries to claim again.
                wake_.wait_for(lock, std::chrono::milliseconds(500));
                continue;
            }
            Verdict verdict;
            const long long started = NowMs();
            // Without this limit, an entry that makes the verifier fail would come back after each
            // lease for good. From a count of 4 on it is finished with a reason and not replayed.
            if (claim->attempts > 3) {
                verdict.reason = "the verifier could not finish it in three tries";
            } else if (const auto day = DayOf(claim->day)) {
                verdict = Verify(claim->replay, *day, config_.rules, config_.limits);
            } else {
                verdict.reason = "not a day";
            }
            store->Finish(claim->id, verdict, NowMs());
            json fields = {{"id", claim->id}, {"day", claim->day}, {"worker", worker}, {"ms", NowMs() - started}};
            if (verdict.accepted) {
                fields["rank"] = verdict.rank;
                fields["points"] = verdict.points;
                Log("info", "entry.verified", fields);
            } else {
                fields["reason"] = verdict.reason;
                Log("info", "entry.refused", fields);
            }
        } catch (const std::exception& e) {
            // The database or the verifier program failed: the entry's lease brings it back.
            Log("error", "verifier.failed", {{"worker", worker}, {"error", CleanForDisplay(e.what(), 300)}});
            // Drops the connection, which may be the part that failed, so the next round opens a
            // new one. The pause keeps a lasting failure from turning into a busy loop.
            store.reset();
            std::unique_lock lock(wakeMutex_);
            wake_.wait_for(lock, std::chrono::seconds(2));
        }
    }
}

void Board::Route(httplib::Server& server) {
    const std::string dayPattern = R"((\d{4}-\d{2}-\d{2}))";

    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Paths outside /api/, such as /health and the static page, skip both the CORS headers and
        // the rate limits.
        if (req.path.rfind("/api/", 0) != 0) return httplib::Server::HandlerResponse::Unhandled;
        if (!config_.pageOrigin.empty() && req.get_header_value("Origin") == config_.pageOrigin) {
            res.set_header("Access-Control-Allow-Origin", config_.pageOrigin);
            res.set_header("Vary", "Origin");
            // A browser's preflight is answered here, before the limiter, so it doesn't use up the
            // address's quota. An OPTIONS request from another origin goes on and counts as a
            // read.
            if (req.method == "OPTIONS") {
                res.set_header("Access-Control-Allow-Methods", "GET, POST");
                res.set_header("Access-Control-Allow-Headers", "Content-Type");
                res.set_header("Access-Control-Max-Age", "600");
                res.status = 204;
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        RateLimiter& limiter = req.method == "POST" ? *submits_ : *reads_;
        if (!limiter.Allow(req.remote_addr)) {
            res.set_header("Retry-After", "60");
            Refuse(res, 429, "too many requests from this address; try again in a minute");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post("/api/daily/" + dayPattern + "/entries", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string dayText = req.matches[1];
        // The route pattern checks only the digits and dashes, so text like 2024-13-99 gets this
        // far and DayOf has to decide whether it is a day.
        const auto day = DayOf(dayText);
        if (!day) return Refuse(res, 404, "not a day: " + dayText);
        if (req.body.size() > config_.maxReplayBytes)
            return Refuse(res, 413, "the entry is larger than " + std::to_string(config_.maxReplayBytes) + " bytes");
        std::string error;
        // The replay sits one level down inside the entry object, so the depth limit is one more
        // than a replay's own.
        const auto body = ParseBoundedJson(req.body, kReplayMaxDepth + 1, &error);
        if (!body || !body->is_object()) return Refuse(res, 400, "not a JSON entry: " + CleanForDisplay(error, 200));
        // value returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the handler. A missing key gives null, which the type checks below turn into a
        // 400.
        const json& replay = body->value("replay", json());
        const json& name = body->value("name", json());
        const json& player = body->value("player", json());
        if (!replay.is_object()) return Refuse(res, 400, "the entry has no replay");
        if (!name.is_string()) return Refuse(res, 400, "the entry has no name");
        if (!player.is_string() || !IsPlayerId(player.get<std::string>()))
            return Refuse(res, 400, "the entry has no player id (8 to 64 letters, digits, '-' or '_')");
        const std::string cleanName = CleanPlayerName(name.get<std::string>());
        if (cleanName.empty()) return Refuse(res, 400, "that name cannot go on the board");
        if (!DayIsOpen(*day, config_.rules))
            return Refuse(res, 409, "the board takes entries for today and yesterday (UTC) only");

        NewEntry entry;
        entry.day = dayText;
        entry.name = cleanName;
        entry.player = player.get<std::string>();
        // The type is tested first because value with a string default throws when the key holds
        // another type. A replay without a text version is stored with an empty build.
        entry.build = CleanForDisplay(replay.value("gameVersion", json("")).is_string()
                                          ? replay.value("gameVersion", std::string())
                                          : std::string(),
                                      200);
        // Writing the parsed document out again removes the sender's spacing and key order, so the
        // hash below is the same for equal replays that were formatted differently.
        entry.replay = replay.dump(-1, ' ', false, json::error_handler_t::replace);
        entry.replayHash = ReplayHash(entry.replay);
        // An empty reason means the entry may be queued. A refused entry is still handed to Submit
        // with its reason, and is answered below without waking a worker.
        entry.refusedReason = CheckBeforePlay(replay, *day, config_.rules);
        bool created = false;
        long long id = 0;
        std::optional<Entry> stored;
        try {
            const std::lock_guard lock(storeMutex_);
            id = store_->Submit(entry, created, NowMs());
            if (!created) stored = store_->Find(dayText, id);
        } catch (const std::exception& e) {
            Log("error", "entry.store", {{"error", CleanForDisplay(e.what(), 300)}});
            return Refuse(res, 503, "the board cannot store entries just now");
        }
        // The replay was already known, so the answer is 200 with the stored entry's present
        // state, possibly its verdict, instead of the 202 a new one gets.
        if (!created) {
            json answer = stored ? EntryJson(*stored) : json{{"id", id}};
            answer["duplicate"] = true;
            return Answer(res, 200, answer);
        }
        Log("info", "entry.submitted", {{"id", id}, {"day", dayText}, {"bytes", req.body.size()},
                                         {"refused", !entry.refusedReason.empty()}});
        if (!entry.refusedReason.empty())
            return Answer(res, 200, {{"id", id}, {"status", "refused"}, {"reason", entry.refusedReason}});
        // Comes after Submit so that the woken worker can find the entry. If no worker is waiting,
        // nothing is lost: each one tries to claim again when it finishes its current entry.
        wake_.notify_one();
        Answer(res, 202, {{"id", id}, {"status", "queued"}});
    });

    // Runs a read under the store lock and turns a database exception into a 503. The handlers
    // capture this helper by value because they are called long after Route has returned.
    const auto withStore = [this](httplib::Response& res, auto&& read) {
        try {
            const std::lock_guard lock(storeMutex_);
            read();
        } catch (const std::exception& e) {
            Log("error", "board.read", {{"error", CleanForDisplay(e.what(), 300)}});
            Refuse(res, 503, "the board cannot be read just now");
        }
    };

    server.Get("/api/daily/" + dayPattern + R"(/entries/(\d{1,18}))",
               [this, withStore](const httplib::Request& req, httplib::Response& res) {
                   const std::string day = req.matches[1];
                   // The pattern allows at most 18 digits, which always fit in a long long, so
                   // stoll cannot throw here.
                   const long long id = std::stoll(req.matches[2]);
                   withStore(res, [&] {
                       const auto entry = store_->Find(day, id);
                       if (!entry) return Refuse(res, 404, "no such entry on " + day);
                       Answer(res, 200, EntryJson(*entry));
                   });
               });

    server.Get("/api/daily/" + dayPattern + "/top", [this, withStore](const httplib::Request& req, httplib::Response& res) {
        const std::string day = req.matches[1];
        const auto n = QueryNumber(req, "n", 1, 100, 10);
        if (!n) return Refuse(res, 400, "n must be a whole number from 1 to 100");
        withStore(res, [&] { Answer(res, 200, BoardJson(day, store_->Top(day, static_cast<int>(*n)))); });
    });

    server.Get("/api/daily/" + dayPattern + R"(/around/(\d{1,18}))",
               [this, withStore](const httplib::Request& req, httplib::Response& res) {
                   const std::string day = req.matches[1];
                   const long long id = std::stoll(req.matches[2]);
                   const auto n = QueryNumber(req, "n", 0, 50, 2);
                   if (!n) return Refuse(res, 400, "n must be a whole number from 0 to 50");
                   withStore(res, [&] {
                       // Looked up first so that an unknown id gives a 404 instead of a list
                       // around nothing. Both reads happen under one hold of the lock, so no
                       // submit from this process falls between them.
                       const auto entry = store_->Find(day, id);
                       if (!entry) return Refuse(res, 404, "no such entry on " + day);
                       json answer = BoardJson(day, store_->Around(day, id, static_cast<int>(*n)));
                       answer["entry"] = EntryJson(*entry);
                       Answer(res, 200, answer);
                   });
               });

    server.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        try {
            const std::lock_guard lock(storeMutex_);
            Answer(res, 200, {{"status", "ok"}, {"waiting", store_->Waiting()}, {"workers", config_.workers}});
        } catch (const std::exception& e) {
            Answer(res, 503, {{"status", "down"}, {"error", CleanForDisplay(e.what(), 200)}});
        }
    });

    // The library calls this for error statuses, including those the handlers set themselves. A
    // body that is already there holds the more exact reason and is kept; only bare errors, such
    // as an unknown path, get a text here.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const std::string reason = res.status == 413 ? "the entry is too large"
                                   : res.status == 404 ? "no such address"
                                                       : "the request was refused";
        Refuse(res, res.status, reason);
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Refuse(res, 500, "the board failed on this request");
    });

    if (!config_.staticDir.empty() && !server.set_mount_point("/", config_.staticDir))
        Log("error", "static.mount", {{"dir", CleanForDisplay(config_.staticDir, 200)}});
}

int Board::Run() {
    for (int i = 0; i < config_.workers; ++i) workers_.emplace_back([this, i] { VerifyLoop(i); });
    if (!config_.serve) {
        Log("info", "board.verifying", {{"workers", config_.workers}});
        std::unique_lock lock(wakeMutex_);
        while (!stopping_) wake_.wait_for(lock, std::chrono::milliseconds(500));
    } else {
        server_ = std::make_unique<httplib::Server>();
        // The 64 KiB on top let an entry slightly over the limit reach the handler, whose 413
        // names the allowed size. With the default 4194304 bytes, the library itself cuts off
        // bodies above 4259840.
        server_->set_payload_max_length(config_.maxReplayBytes + (64u << 10));
        server_->set_read_timeout(10, 0);
        // Eight threads answer requests, which is why the shared store needs its mutex. The server
        // takes ownership of the pool.
        server_->new_task_queue = [] { return new httplib::ThreadPool(8); };
        Route(*server_);
        // The library listens with a backlog of 5; a burst of players at a day's end would be
        // turned away at the door, so the socket listens again with room for them.
        int listening = -1;
        // Setting this callback replaces the library's own socket options, so they are applied by
        // hand before the descriptor is noted. It runs during the bind below, while the local
        // variable is still alive.
        server_->set_socket_options([&listening](socket_t sock) {
            httplib::default_socket_options(sock);
            listening = sock;
        });
        // Both ways of binding end in the real port number or -1, so a configured port of 0 yields
        // the chosen one for the port file and the log.
        const int port = config_.port == 0 ? server_->bind_to_any_port(config_.listen)
                                           : (server_->bind_to_port(config_.listen, config_.port) ? config_.port : -1);
        if (port <= 0) {
            Log("error", "board.listen", {{"address", config_.listen}, {"port", config_.port}});
            // The workers are already running by now, so they must be stopped and joined before
            // giving up with exit code 1.
            Stop();
            for (auto& t : workers_) t.join();
            workers_.clear();
            return 1;
        }
        if (listening >= 0) ::listen(listening, 1024);
        // Written only once the socket is listening, so whoever waits for the file can connect
        // straight away. A failure here is logged and the board carries on.
        if (!config_.portFile.empty() && !WriteAtomically(config_.portFile, std::to_string(port) + "\n"))
            Log("error", "board.port-file", {{"file", CleanForDisplay(config_.portFile, 200)}});
        Log("info", "board.listening", {{"address", config_.listen}, {"port", port}});
        // Blocks until the server stops. The flag is checked first because a Stop that came before
        // this point would otherwise go unnoticed by a server not yet running.
        if (!stopping_) server_->listen_after_bind();
    }
    // The server can also return without Stop having been called, and the joins below would then
    // wait on workers that never end.
    Stop();
    for (auto& t : workers_) t.join();
    workers_.clear();
    Log("info", "board.stopped");
    return 0;
}

}  // namespace tiltyard::board
