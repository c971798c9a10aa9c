#include <cstdio>
#include <stdexcept>

#include <sqlite3.h>

#include "board/SqlConnection.h"

namespace tiltyard::board {
namespace {
class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open normally still yields a handle, which holds the message and must be
            // closed. The text is copied out first because closing frees it.
            const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            throw std::runtime_error("cannot open " + path + ": " + message);
        }
        // Other connections (verifier processes, the HTTP side) wait for a write lock instead of failing.
        sqlite3_busy_timeout(db, 10000);
        // WAL lets readers go on while one writer commits; FULL syncs every commit, so an
        // accepted entry survives a power cut as well as a killed process.
        ExecPlain("PRAGMA journal_mode=WAL");
        ExecPlain("PRAGMA synchronous=FULL");
        ExecPlain("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override { sqlite3_close(db); }

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
        // Frees the statement on every way out, the throws below included.
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            std::string name = "$";
            name += std::to_string(i + 1);
            // SQLite numbers "$1"-style names by first appearance, not by their digits: in "... $2
            // ... $1" the name $2 has index 1. Each is therefore looked up by name, and 0 means
            // that the statement does not use it.
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) continue;
            const SqlValue& v = params[i];
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(stmt, index);
            else if (auto* n = std::get_if<long long>(&v)) rc = sqlite3_bind_int64(stmt, index, *n);
            else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(stmt, index, *d);
            else {
                const auto& s = std::get<std::string>(v);
                // SQLITE_TRANSIENT makes SQLite keep its own copy of the bytes.
                rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
            SqlRow row;
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                // The type is read before column_text, whose conversion may change it;
                // column_bytes comes after, so it gives the length of the converted text.
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                    continue;
                }
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void ExecScript(const std::string& script) override {
        // The write lock is taken before the script's first statement, so a second board starting
        // now waits, up to the 10 s busy timeout. The script must hold no BEGIN or COMMIT of its
        // own.
        ExecPlain("BEGIN IMMEDIATE");
        try {
            ExecPlain(script);
        } catch (...) {
            // The result is ignored so that a failing rollback cannot hide the script's own
            // exception.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        ExecPlain("COMMIT");
    }

    bool IsPostgres() const override { return false; }

private:
    void ExecPlain(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "error";
            sqlite3_free(message);
            throw std::runtime_error("sqlite: " + text);
        }
    }

    sqlite3* db = nullptr;
};
}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }

bool BackupSqlite(const std::string& source, const std::string& target, std::string& error) {
    // Same folder as the target, so the rename stays within one file system.
    const std::string temporary = target + ".partial";
    std::remove(temporary.c_str());
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open " + source + ": " + (from ? sqlite3_errmsg(from) : "out of memory");
    } else if (sqlite3_open_v2(temporary.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
               SQLITE_OK) {
        error = "cannot create " + temporary + ": " + (to ? sqlite3_errmsg(to) : "out of memory");
    } else if (sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main"); !backup) {
        error = std::string("backup: ") + sqlite3_errmsg(to);
    } else {
        // A few pages at a time, so the running board's writers get their turns.
        int rc = SQLITE_OK;
        do {
            // SQLITE_OK means pages remain, SQLITE_DONE that the copy is whole. Busy and locked
            // are retried after 20 ms with no limit on the number of tries; another code ends the
            // loop as a failure.
            rc = sqlite3_backup_step(backup, 256);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE) ok = true;
        else error = std::string("backup: ") + sqlite3_errstr(rc);
    }
    // Both handles are closed before the rename, even after a failed open; closing a null one does
    // nothing.
    sqlite3_close(to);
    sqlite3_close(from);
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + target;
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace tiltyard::board
