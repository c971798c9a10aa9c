/*
 * Runs the board's statements on PostgreSQL through libpqxx, and chooses the engine for a database
 * address. OpenDatabase asks IsPostgresUrl, then builds a PostgresConnection here or hands the
 * bare path to OpenSqlite. Query sends one statement outside a transaction block, while ExecScript
 * wraps a script in a transaction of its own; both turn a library exception into a
 * std::runtime_error that starts with "postgresql: ".
 */
#include <stdexcept>

#include <pqxx/pqxx>

#include "board/SqlConnection.h"

namespace tiltyard::board {
namespace {
class PostgresConnection final : public SqlConnection {
public:
    // The try covers the member initializer too, so a failed connect also leaves with the prefixed
    // message.
    explicit PostgresConnection(const std::string& url) try : connection(url) {
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("postgresql: ") + e.what());
    }

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override {
        // Each statement commits on its own; the few that must be atomic are one statement.
        std::vector<const char*> values;
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& v : params) {
            // NULL gets an empty placeholder, which keeps texts[i] in step with params[i].
            if (std::holds_alternative<std::monostate>(v)) texts.emplace_back();
            else if (auto* n = std::get_if<long long>(&v)) texts.push_back(std::to_string(*n));
            else if (auto* d = std::get_if<double>(&v)) texts.push_back(pqxx::to_string(*d));
            else texts.push_back(std::get<std::string>(v));
        }
        // Pointers are taken only once `texts` is complete, since growing it could move the
        // strings. A null pointer sends SQL NULL, which an empty text would not.
        for (std::size_t i = 0; i < params.size(); ++i)
            values.push_back(std::holds_alternative<std::monostate>(params[i]) ? nullptr : texts[i].c_str());
        try {
            pqxx::nontransaction work(connection);
            const pqxx::result result = work.exec_params(sql, pqxx::prepare::make_dynamic_params(values));
            std::vector<SqlRow> rows;
            for (const auto& r : result) {
                SqlRow row;
                for (const auto& field : r) {
                    if (field.is_null()) row.emplace_back(std::nullopt);
                    else row.emplace_back(std::string(field.c_str(), field.size()));
                }
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("postgresql: ") + e.what());
        }
    }

    void ExecScript(const std::string& script) override {
        try {
            // Leaving before commit() rolls the script back, and either end of the transaction
            // releases the advisory lock.
            pqxx::work work(connection);
            // Two boards starting at once migrate one after the other.
            work.exec("SELECT pg_advisory_xact_lock(7261)");
            work.exec(script);
            work.commit();
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("postgresql: ") + e.what());
        }
    }

    bool IsPostgres() const override { return true; }

private:
    pqxx::connection connection;
};
}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);

// "host=db dbname=board" counts as PostgreSQL because of its '='; a SQLite path that contains one
// needs the "sqlite:" prefix.
bool IsPostgresUrl(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0 ||
           (url.find('=') != std::string::npos && url.rfind("sqlite:", 0) != 0);
}

std::string SqlitePath(const std::string& url) { return url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url; }

std::unique_ptr<SqlConnection> OpenDatabase(const std::string& url) {
    if (IsPostgresUrl(url)) return std::make_unique<PostgresConnection>(url);
    return OpenSqlite(SqlitePath(url));
}

}  // namespace tiltyard::board
