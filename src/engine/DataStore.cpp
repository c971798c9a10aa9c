/*
 * Loads a small JSON object through a SettingsBackend, holds it in memory and writes it back
 * whole. Open runs the loaded text through Parsed, and whatever is refused leaves the document
 * empty; Store and Update both write through Write, which remembers the last error.
 * BoundedFileBackend supplies the file side, and a store without a backend works in memory alone.
 * Open has to come before the first write, since it installs the backend and clears the read-only
 * state.
 */
#include "engine/DataStore.h"

#include "engine/RunContext.h"

#include <filesystem>

#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace tiltyard {
namespace {
// A file beside the settings that is set aside silently (the store says it once) and never read
// past the store's bound.
class BoundedFileBackend final : public SettingsBackend {
public:
    explicit BoundedFileBackend(std::string path) : path_(std::move(path)) {}
    bool Load(std::string& text, bool& exists) override {
        RemoveLeftoverTemporaries(path_);
        loadError_.clear();
        if (LoadDataFile(path_, DataStore::kMaxBytes, text, exists, loadError_, keep_)) return true;
        // False with keep_ set leads Open to LoadKeepsFile and the read-only state, so the file is
        // neither moved nor overwritten.
        if (keep_) return false;
        text.assign(DataStore::kMaxBytes + 1, ' ');  // the store refuses it by its size
        return true;
    }
    bool Save(const std::string& text, std::string& error) override { return WriteDataFileAtomic(path_, text, &error); }
    bool Update(const Change& change, std::string& error) override {
        // The lock lives until the base class's Update returns, not just while the file is read.
        const FileLock lock(path_);
        return SettingsBackend::Update(change, error);
    }
    void SetAside() override { MoveAside(path_, ".corrupt-"); }
    std::string Describe() const override { return path_; }
    std::string LoadError() const override { return loadError_; }
    bool LoadKeepsFile() const override { return keep_; }

private:
    std::string path_, loadError_;
    bool keep_ = false;
};
}  // namespace

DataStore& GameRecords() {
    static DataStore store;
    static const bool kept = (RunState::Keep(store), true);
    (void)kept;
    return store;
}

// Tracks quotes and escapes so that brackets inside strings do not count: {"a":["]"]} gives 2, and
// an escaped quote does not end the string.
int DataStore::NestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            // Unmatched closers can take this below zero; the parser stops at the first of them,
            // so deeper openings after it never get parsed.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> DataStore::Parsed(const std::string& text, std::string& why) const {
    if (text.size() > kMaxBytes) {
        why = "is larger than " + std::to_string(kMaxBytes / 1024) + " KiB";
        return std::nullopt;
    }
    if (NestingDepth(text) > kMaxDepth) {
        why = "is nested too deep";
        return std::nullopt;
    }
    // With exceptions off, malformed text comes back as a discarded value instead of a throw.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        why = "is not a records file";
        return std::nullopt;
    }
    if (check_)
        if (const std::string misfit = check_(json); !misfit.empty()) {
            why = "is damaged (" + CleanForDisplay(misfit) + ")";
            return std::nullopt;
        }
    return json;
}

void DataStore::Open(std::unique_ptr<SettingsBackend> backend, Check check) {
    backend_ = std::move(backend);
    check_ = std::move(check);
    document_ = nlohmann::json::object();
    lastError_.clear();
    readOnly_ = false;
    if (!backend_) return;
    std::string text;
    bool exists = false;
    const std::string where = CleanForDisplay(DisplayPath(backend_->Describe()));
    if (!backend_->Load(text, exists)) {
        const std::string why = CleanForDisplay(backend_->LoadError());
        if (backend_->LoadKeepsFile()) {
            // Not damage: a file we may not read (or not a file at all) stays as it is.
            readOnly_ = true;
            LogLine("Records: cannot read " + where + (why.empty() ? "" : ": " + why) + "; it is kept as it is and this run's records are not stored");
            return;
        }
        backend_->SetAside();
        LogLine("Records: " + where + " cannot be read; kept aside, starting with empty records");
        return;
    }
    // A missing file is no damage, so the empty document stands without a log line.
    if (!exists) return;
    std::string why;
    auto json = Parsed(text, why);
    if (!json) {
        backend_->SetAside();
        LogLine("Records: " + where + " " + why + "; kept aside, starting with empty records");
        return;
    }
    document_ = std::move(*json);
}

void DataStore::OpenDefault(const std::string& fileName, Check check) {
    Open(std::make_unique<BoundedFileBackend>(AppPaths::ConfigDir() + "/" + fileName), std::move(check));
}

void DataStore::Close() {
    backend_.reset();
    document_ = nlohmann::json::object();
}

// Both callers have tested backend_ already. A failure that repeats with the same text is logged
// once; a success clears lastError_, so the same error would be logged again afterwards.
bool DataStore::Write(const SettingsBackend::Change& change) {
    std::string error;
    if (backend_->Update(change, error)) {
        lastError_.clear();
        return true;
    }
    if (error != lastError_) LogLine("Records: " + CleanForDisplay(error));
    lastError_ = error;
    return false;
}

bool DataStore::Store(nlohmann::json document) {
    document_ = std::move(document);
    // Memory is already changed here; having no backend counts as success, a read-only store as
    // failure.
    if (!backend_ || readOnly_) return !readOnly_;
    return Write([&](const std::optional<std::string>&) -> std::optional<std::string> {
        return document_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    });
}

bool DataStore::Update(const std::function<void(nlohmann::json& document)>& change) {
    if (!backend_ || readOnly_) {
        change(document_);
        return !readOnly_;
    }
    return Write([&](const std::optional<std::string>& text) -> std::optional<std::string> {
        // The stored document when it is still one of ours; else this run's copy.
        std::string why;
        std::optional<nlohmann::json> now;
        // Example: this copy holds a count of 4, another instance has since stored 5, and a change
        // that adds 1 writes 6, not 5.
        if (text) now = Parsed(*text, why);
        nlohmann::json document = now ? std::move(*now) : document_;
        change(document);
        // Set before the backend has the text, so a failed write still leaves the change in memory
        // for this run.
        document_ = std::move(document);
        return document_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    });
}

}  // namespace tiltyard
