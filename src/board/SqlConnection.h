#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tiltyard::board {

// A statement's parameter: SQL NULL, a whole number, a real or a text. Parameters are always
// bound, never pasted into the statement's text.
using SqlValue = std::variant<std::monostate, long long, double, std::string>;
// A result row: each column as text, or none for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

// One connection to the board's database. Statements are written once for both engines, with
// $1, $2, ... for parameters; `Dialect` names the few words that differ.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // One statement with parameters; throws std::runtime_error with the engine's message.
    virtual std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    // Several statements without parameters (the migrations), inside one transaction.
    virtual void ExecScript(const std::string& script) = 0;
    virtual bool IsPostgres() const = 0;
};

// "sqlite:PATH" (or a plain path) opens SQLite in WAL mode; "postgresql://..." or "postgres://..."
// or a "key=value ..." connection string opens PostgreSQL. Throws with a readable message.
std::unique_ptr<SqlConnection> OpenDatabase(const std::string& url);
bool IsPostgresUrl(const std::string& url);
std::string SqlitePath(const std::string& url);

// The online backup of a SQLite file into `target` (written beside it, then renamed), safe
// while the board runs. False with a reason.
bool BackupSqlite(const std::string& source, const std::string& target, std::string& error);

}  // namespace tiltyard::board
