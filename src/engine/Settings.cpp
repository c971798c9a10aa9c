#include "engine/Settings.h"

#include "engine/RunContext.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"
#include "engine/Log.h"

namespace tiltyard {

namespace {
bool reducedMotionDefault = false;
}
void SetReducedMotionDefault(bool on) { reducedMotionDefault = on; }
bool ReducedMotion() {
    Settings& s = GameSettings();
    return s.Has(kReducedMotionSetting) ? s.GetInt(kReducedMotionSetting) != 0 : reducedMotionDefault;
}

Settings& GameSettings() {
    static Settings settings;
    static const bool kept = (RunState::Keep(settings), true);
    (void)kept;
    return settings;
}

namespace {
// Every key the game reads; a new setting adds its line here.
constexpr KnownSetting kKnownSettings[] = {
    {"PlayerName", false},
    // Any whole number: above 0 opens the arena, 0 or less the tutorial.
    {"tutorial", true, INT32_MIN, INT32_MAX},
    {"Sound", true, 0, 1},
    {"Music", true, 0, 1},
    {"Vibration", true, 0, 1},
    {"Palette", true, 0, 7},
    {"AttributionKey", false},
    // A language code ("en", "es", "de"); empty or absent follows the system's or browser's locale.
    {"Language", false},
};

// A settings file is a few short values; past this it is not one the game wrote.
constexpr JsonLimits kSettingsLimits{1 << 20, 32};

// Why a stored value is not one the game reads; empty when it is.
std::string Misfit(const std::string& key, const nlohmann::json& value) {
    const KnownSetting* known = FindKnownSetting(key);
    if (!known) return {};
    if (!known->isInt) return value.is_string() ? std::string() : "\"" + CleanForDisplay(key) + "\" is not a string";
    if (!JsonWholeNumber(value, known->min, known->max))
        return "\"" + CleanForDisplay(key) + "\" is " + CleanForDisplay(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 40) +
               ", not a whole number from " + std::to_string(known->min) + " to " + std::to_string(known->max);
    return {};
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

const KnownSetting* FindKnownSetting(std::string_view key) {
    for (const KnownSetting& k : kKnownSettings)
        if (key == k.key) return &k;
    return nullptr;
}

bool SettingsBackend::Update(const Change& change, std::string& error) {
    std::string text;
    bool exists = false;
    std::optional<std::string> now;
    if (Load(text, exists) && exists) now = std::move(text);
    const auto next = change(now);
    return !next || Save(*next, error);
}

bool LoadDataFile(const std::string& path, std::size_t maxBytes, std::string& text, bool& exists, std::string& error, bool& keep) {
    keep = false;
    struct stat st {};
    // A link to nothing is written through like a missing file.
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        exists = false;
        return true;
    }
    exists = true;
    ReadFailure failure = ReadFailure::None;
    auto content = ReadBoundedText(path, maxBytes, &error, &failure);
    if (!content) {
        // Only a regular file too large to be ours is damage; the rest is kept as it is.
        keep = failure == ReadFailure::CannotRead || !S_ISREG(st.st_mode);
        return false;
    }
    text = std::move(*content);
    return true;
}

bool FileSettingsBackend::Load(std::string& text, bool& exists) {
    if (const int removed = RemoveLeftoverTemporaries(path_); removed > 0)
        LogLine("Settings: removed " + std::to_string(removed) + " unfinished write(s) beside " + DisplayPath(path_));
    loadError_.clear();
    return LoadDataFile(path_, kSettingsLimits.maxBytes, text, exists, loadError_, keep_);
}

bool FileSettingsBackend::Save(const std::string& text, std::string& error) {
    return WriteDataFileAtomic(path_, text, &error);
}

bool FileSettingsBackend::Update(const Change& change, std::string& error) {
    const FileLock lock(path_);
    return SettingsBackend::Update(change, error);
}

void FileSettingsBackend::SetAside() {
    const std::string aside = MoveAside(path_, ".corrupt-");
    if (!aside.empty()) LogLine("Settings: kept the unreadable file as " + DisplayPath(aside));
}

void Settings::Open(std::unique_ptr<SettingsBackend> backend) {
    Flush();
    backend_ = std::move(backend);
    values_.clear();
    others_ = nlohmann::json::object();
    changed_.clear();
    dirty_ = false;
    lastSave_.reset();
    lastError_.clear();
    readOnly_ = false;
    std::string text;
    bool exists = false;
    if (!backend_->Load(text, exists)) {
        const std::string why = CleanForDisplay(backend_->LoadError());
        if (backend_->LoadKeepsFile()) {
            LogLine("Settings: cannot read " + Described() + (why.empty() ? "" : ": " + why) +
                    "; it is kept as it is and this run's settings are not stored");
            readOnly_ = true;
            return;
        }
        LogLine("Settings: cannot read " + Described() + (why.empty() ? "" : ": " + why) + "; starting with empty settings");
        backend_->SetAside();
        return;
    }
    if (!exists) return;
    auto json = ReadAsSettings(text);
    if (!json) {
        backend_->SetAside();
        return;
    }
    for (auto& [key, value] : json->items()) {
        // A value the game does not read (a wrong type, a Sound of 2) reads as the default and is
        // written back as it was: a newer version or a hand edit may mean it.
        if (const std::string why = Misfit(key, value); !why.empty()) {
            LogLine("Settings: " + Described() + ": " + why + "; it reads as the default and is kept as it is");
            others_[key] = value;
        } else if (auto whole = JsonWholeNumber(value, INT32_MIN, INT32_MAX)) {
            values_[key] = static_cast<int>(*whole);
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else {
            others_[key] = value;  // not the game's; written back as it was
        }
    }
}

namespace {
// A hand-edited number past a double's range (a Sound of 1e400) costs that value, not the file.
std::optional<nlohmann::json> ParseSettingsText(const std::string& text, std::string* why) {
    auto json = ParseBoundedJson(text, kSettingsLimits.maxDepth, why);
    if (!json)
        if (const auto quoted = QuoteHugeNumbers(text)) json = ParseBoundedJson(*quoted, kSettingsLimits.maxDepth, nullptr);
    return json;
}
}  // namespace

std::optional<nlohmann::json> Settings::ReadAsSettings(const std::string& text) const {
    std::string why;
    auto json = ParseSettingsText(text, &why);
    if (json && !json->is_object()) {
        why = "not a JSON object";
        json.reset();
    }
    if (!json) LogLine("Settings: " + Described() + " is not a settings file (" + why + "); starting with empty settings");
    return json;
}

std::string Settings::Described() const { return CleanForDisplay(DisplayPath(backend_->Describe())); }

void Settings::OpenDefault() { Open(std::make_unique<FileSettingsBackend>(AppPaths::ConfigDir() + "/settings.json")); }
void Settings::Close() {
    Flush();
    backend_.reset();
    values_.clear();
    others_ = nlohmann::json::object();
}

void Settings::Flush() {
    if (!dirty_) return;
    dirty_ = false;
    Save();
    lastSave_ = clock_();
}

void Settings::FlushIfDue() {
    if (dirty_ && (!lastSave_ || clock_() - *lastSave_ >= kSecondsBetweenWrites)) Flush();
}

void Settings::UseClock(std::function<double()> clock) {
    clock_ = clock ? std::move(clock) : SteadySeconds;
    lastSave_.reset();
}

int Settings::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return 0;
}

std::string Settings::GetString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return {};
}

bool Settings::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == std::variant<int, std::string>(value)) return;
    values_[std::string(key)] = value;
    others_.erase(std::string(key));
    changed_.insert(std::string(key));
    dirty_ = true;
}

void Settings::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == std::variant<int, std::string>(std::string(value))) return;
    values_[std::string(key)] = std::string(value);
    others_.erase(std::string(key));
    changed_.insert(std::string(key));
    dirty_ = true;
}

void Settings::Clear() {
    for (const auto& [key, value] : values_) changed_.insert(key);
    for (const auto& [key, value] : others_.items()) changed_.insert(key);
    values_.clear();
    others_ = nlohmann::json::object();
    dirty_ = true;
}

void Settings::Save() {
    if (!backend_ || readOnly_) return;
    std::string error;
    // Another instance may have written since this one read: under the lock, start from the
    // file as it is now and put in only what this run changed, so its changes survive ours.
    const bool saved = backend_->Update(
        [&](const std::optional<std::string>& text) -> std::optional<std::string> {
            nlohmann::json json = nlohmann::json::object();
            std::optional<nlohmann::json> now;
            if (text) now = ParseSettingsText(*text, nullptr);
            if (now && now->is_object()) {
                json = std::move(*now);
                for (const std::string& key : changed_) {
                    json.erase(key);
                    auto it = values_.find(key);
                    if (it == values_.end()) continue;
                    if (auto* i = std::get_if<int>(&it->second))
                        json[key] = *i;
                    else
                        json[key] = std::get<std::string>(it->second);
                }
            } else {
                json = others_;
                for (auto& [key, value] : values_) {
                    if (auto* i = std::get_if<int>(&value))
                        json[key] = *i;
                    else
                        json[key] = std::get<std::string>(value);
                }
            }
            // Names typed by the player may hold broken UTF-8; keep them writable rather than throwing.
            return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        },
        error);
    if (saved) {
        lastError_.clear();
    } else if (error != lastError_) {
        // Said once, not once a frame while the player types into a read-only store.
        LogLine("Settings: " + CleanForDisplay(error));
        lastError_ = error;
    }
}

}  // namespace tiltyard
