#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/SqlConnection.h"

namespace tiltyard::board {

// What the server's own replay of an entry said. A refusal keeps its reason.
struct Verdict {
    bool accepted = false;
    std::string reason;
    int rank = 0, riders = 0, points = 0, knockOuts = 0;
    double timeAlive = 0;
};

struct Entry {
    long long id = 0;
    std::string day, name, status, reason;  // status: "queued", "verifying", "verified", "refused"
    std::optional<int> rank, riders, points, knockOuts;
    std::optional<double> timeAlive;
    long long submittedAt = 0;  // milliseconds since 1970 (UTC)
    std::optional<long long> verifiedAt;
    long long place = 0;  // on the day's board, from 1; 0 when not verified
};

struct NewEntry {
    std::string day, name, player, build, replayHash, replay;
    std::string refusedReason;  // refused before any replay (the day, the build, ...)
};

struct ClaimedEntry {
    long long id = 0;
    std::string day, replay;
    int attempts = 0;
};

// The board's tables and everything asked of them, the same statements on SQLite and PostgreSQL.
// One object per connection; not shared between threads without the caller's lock.
class BoardStore {
public:
    explicit BoardStore(std::unique_ptr<SqlConnection> connection);

    // Brings the schema to the newest version (idempotent; two boards may start at once).
    void Migrate();
    int SchemaVersion();

    // The new entry's id, or the first entry's id with the same replay (then `created` is false).
    long long Submit(const NewEntry& entry, bool& created, long long nowMs);
    std::optional<Entry> Find(const std::string& day, long long id);
    // The oldest entry waiting, or one whose verifier's lease ran out (it died); taken for
    // `leaseMs`. Two verifiers never take the same entry while a lease holds.
    std::optional<ClaimedEntry> Claim(long long nowMs, long long leaseMs);
    void Finish(long long id, const Verdict& verdict, long long nowMs);
    std::vector<Entry> Top(const std::string& day, int count);
    // The entry's neighbours on the board: up to `each` above and below, the entry among them.
    std::vector<Entry> Around(const std::string& day, long long id, int each);
    long long Waiting();
    long long CountByStatus(const std::string& status);

    SqlConnection& Connection() { return *sql; }

private:
    long long PlaceOf(const Entry& entry);

    std::unique_ptr<SqlConnection> sql;
};

}  // namespace tiltyard::board
