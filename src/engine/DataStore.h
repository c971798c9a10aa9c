#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Settings.h"

namespace tiltyard {

// A small JSON object the game keeps across launches beside its settings (the player's records).
// Read with bounds (size and nesting), checked by the caller's rule; a file that is too big,
// not JSON, too deep or fails the rule is set aside with one log line and the store starts
// empty. Keys the game does not know keep their values. Writes go through the backend, which
// replaces the whole text at once.
class DataStore {
public:
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    static constexpr int kMaxDepth = 16;
    // Why a document cannot be one the game wrote; empty when it can.
    using Check = std::function<std::string(const nlohmann::json& document)>;

    // No backend: the store lives in memory for this run only (a replay plays without touching
    // the player's records).
    void Open(std::unique_ptr<SettingsBackend> backend, Check check = {});
    // records.json beside settings.json
    void OpenDefault(const std::string& fileName, Check check = {});
    void Close();
    
    const nlohmann::json& Document() const { return document_; }
    // Replaces the document and writes it at once; false (and one log line per new error)
    // when the backend refused.
    bool Store(nlohmann::json document);
    // Applies `change` to the document as it is stored now (another instance may have written
    // since this one read it) and writes the result, under the lock beside the file: two
    // instances each add what they did. The in-memory document becomes the result.
    bool Update(const std::function<void(nlohmann::json& document)>& change);
    // False when the file could not be read and stays untouched for this run.
    bool Writable() const { return backend_ && !readOnly_; }
    // Why the last write failed; empty when it did not.
    const std::string& LastError() const { return lastError_; }

    // The deepest nesting of arrays and objects in `text`, counted without parsing it, so a
    // hostile file is refused before a parser recurses into it.
    static int NestingDepth(const std::string& text);

private:
    std::optional<nlohmann::json> Parsed(const std::string& text, std::string& why) const;
    bool Write(const SettingsBackend::Change& change);
    std::unique_ptr<SettingsBackend> backend_;
    Check check_;
    bool readOnly_ = false;
    nlohmann::json document_ = nlohmann::json::object();
    std::string lastError_;
};

// The player's records store of this launch.
DataStore& GameRecords();

}  // namespace tiltyard
