#include "engine/DataStore.h"

#include "engine/RunContext.h"

#include <filesystem>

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
        std::error_code ec;
        exists = std::filesystem::exists(path_, ec);
        if (!exists) return true;
        const auto size = std::filesystem::file_size(path_, ec);
        if (!ec && size > DataStore::kMaxBytes) {
            text.assign(DataStore::kMaxBytes + 1, ' ');  // the store refuses it by its size
            return true;
        }
        auto content = ReadTextFile(path_);
        if (!content) return false;
        text = std::move(*content);
        return true;
    }
    bool Save(const std::string& text, std::string& error) override { return WriteTextFileAtomic(path_, text, &error); }
    void SetAside() override { MoveAside(path_, ".corrupt-"); }
    std::string Describe() const override { return path_; }

private:
    std::string path_;
};
}  // namespace

DataStore& GameRecords() {
    static DataStore store;
    static const bool kept = (RunState::Keep(store), true);
    (void)kept;
    return store;
}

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
            --depth;
        }
    }
    return deepest;
}

void DataStore::Open(std::unique_ptr<SettingsBackend> backend, Check check) {
    backend_ = std::move(backend);
    document_ = nlohmann::json::object();
    lastError_.clear();
    if (!backend_) return;
    std::string text;
    bool exists = false;
    const std::string where = backend_->Describe();
    auto setAside = [&](const std::string& why) {
        backend_->SetAside();
        LogLine("Records: " + where + " " + why + "; kept aside, starting with empty records");
    };
    if (!backend_->Load(text, exists)) return setAside("cannot be read");
    if (!exists) return;
    if (text.size() > kMaxBytes) return setAside("is larger than " + std::to_string(kMaxBytes / 1024) + " KiB");
    if (NestingDepth(text) > kMaxDepth) return setAside("is nested too deep");
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return setAside("is not a records file");
    if (check)
        if (const std::string why = check(json); !why.empty()) return setAside("is damaged (" + why + ")");
    document_ = std::move(json);
}

void DataStore::OpenDefault(const std::string& fileName, Check check) {
    Open(std::make_unique<BoundedFileBackend>(AppPaths::ConfigDir() + "/" + fileName), std::move(check));
}

void DataStore::Close() {
    backend_.reset();
    document_ = nlohmann::json::object();
}

bool DataStore::Store(nlohmann::json document) {
    document_ = std::move(document);
    if (!backend_) return true;
    std::string error;
    if (backend_->Save(document_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", error)) {
        lastError_.clear();
        return true;
    }
    if (error != lastError_) LogLine("Records: " + error);
    lastError_ = error;
    return false;
}

}  // namespace tiltyard
