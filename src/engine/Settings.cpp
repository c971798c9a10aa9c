/*
 * Holds persistent ints and strings in memory and moves them to and from a JSON object through a
 * backend. Opening replaces what is in memory: it reads the text, checks it against the table of
 * known settings, then sorts the values into those the getters can return and the rest, kept only
 * to be written back. Setters change memory and raise a dirty flag; a flush merges both stores and
 * saves them.
 */
#include "engine/Settings.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace tiltyard {

Settings& GameSettings() {
    static Settings settings;
    return settings;
}

namespace {
// Every key the game reads; a new setting adds its line here.
constexpr KnownSetting kKnownSettings[] = {
    {"PlayerName", false},
    {"tutorial", true, 0, 3},
    {"Sound", true, 0, 1},
    {"Music", true, 0, 1},
    {"Palette", true, 0, 7},
    {"AttributionKey", false},
};

// Why a stored value cannot be one the game wrote; empty when it can.
std::string Misfit(const std::string& key, const nlohmann::json& value) {
    const KnownSetting* known = FindKnownSetting(key);
    if (!known) return {};
    if (!known->isInt) return value.is_string() ? std::string() : "\"" + key + "\" is not a string";
    // JSON 1.0 and true both fail here: only a number written without fraction or exponent counts
    // as an integer.
    if (!value.is_number_integer()) return "\"" + key + "\" is not a whole number";
    // Values above INT64_MAX are pinned there before the range check, since a plain conversion
    // would wrap: 18446744073709551615 would read as -1.
    const long long v = value.is_number_unsigned() && value.get<unsigned long long>() > INT64_MAX ? INT64_MAX : value.get<long long>();
    if (v < known->min || v > known->max)
        return "\"" + key + "\" is " + value.dump() + ", outside " + std::to_string(known->min) + ".." + std::to_string(known->max);
    return {};
}
}  // namespace

const KnownSetting* FindKnownSetting(std::string_view key) {
    for (const KnownSetting& k : kKnownSettings)
        if (key == k.key) return &k;
    return nullptr;
}

// A missing file is a success with exists false; only a file that is there but cannot be read
// returns false, which makes Open set it aside.
bool FileSettingsBackend::Load(std::string& text, bool& exists) {
    if (const int removed = RemoveLeftoverTemporaries(path_); removed > 0)
        LogLine("Settings: removed " + std::to_string(removed) + " unfinished write(s) beside " + path_);
    std::error_code ec;
    exists = std::filesystem::exists(path_, ec);
    if (!exists) return true;
    auto content = ReadTextFile(path_);
    if (!content) return false;
    text = std::move(*content);
    return true;
}

bool FileSettingsBackend::Save(const std::string& text, std::string& error) {
    return WriteTextFileAtomic(path_, text, &error);
}

void FileSettingsBackend::SetAside() {
    const std::string aside = MoveAside(path_, ".corrupt-");
    if (!aside.empty()) LogLine("Settings: kept the unreadable file as " + aside);
}

void Settings::Open(std::unique_ptr<SettingsBackend> backend) {
    // Pending changes belong to the old backend, so they are written before it is replaced and the
    // values are emptied.
    Flush();
    backend_ = std::move(backend);
    values_.clear();
    others_ = nlohmann::json::object();
    dirty_ = false;
    lastError_.clear();
    std::string text;
    bool exists = false;
    if (!backend_->Load(text, exists)) {
        LogLine("Settings: cannot read " + backend_->Describe() + "; starting with empty settings");
        backend_->SetAside();
        return;
    }
    if (!exists) return;
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        LogLine("Settings: " + backend_->Describe() + " is not a settings file; starting with empty settings");
        backend_->SetAside();
        return;
    }
    // All keys are checked before any is stored, so a file is taken whole or not at all:
    // "tutorial" at 4, outside 0..3, also drops a good "PlayerName" from memory.
    for (auto& [key, value] : json.items()) {
        if (const std::string why = Misfit(key, value); !why.empty()) {
            LogLine("Settings: " + backend_->Describe() + ": " + why + "; starting with empty settings");
            values_.clear();
            others_ = nlohmann::json::object();
            backend_->SetAside();
            return;
        }
    }
    for (auto& [key, value] : json.items()) {
        // The parser stores non-negative whole numbers as unsigned and negative ones as signed,
        // hence two range checks. A number beyond int, such as 3000000000 under an unknown key,
        // falls through to others_: GetInt reads 0, but the next save writes it back.
        if (value.is_number_integer() && !value.is_number_unsigned() && value.get<long long>() >= INT32_MIN &&
            value.get<long long>() <= INT32_MAX) {
            values_[key] = static_cast<int>(value.get<long long>());
        } else if (value.is_number_unsigned() && value.get<unsigned long long>() <= INT32_MAX) {
            values_[key] = static_cast<int>(value.get<unsigned long long>());
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else {
            others_[key] = value;  // not the game's; written back as it was
        }
    }
}

void Settings::OpenDefault() { Open(std::make_unique<FileSettingsBackend>(AppPaths::ConfigDir() + "/settings.json")); }
void Settings::Close() {
    Flush();
    backend_.reset();
    values_.clear();
    others_ = nlohmann::json::object();
}

void Settings::Flush() {
    if (!dirty_) return;
    // Cleared before the write, so a failed save is not repeated each frame; the next change
    // raises it again and everything is written.
    dirty_ = false;
    Save();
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
    // An equal value of the same type changes nothing and causes no write; a stored string "1"
    // still differs from the int 1.
    if (it != values_.end() && it->second == std::variant<int, std::string>(value)) return;
    values_[std::string(key)] = value;
    // A key lives in one store only: one read as 2.5 and then set to 3 leaves others_ here.
    others_.erase(std::string(key));
    dirty_ = true;
}

void Settings::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == std::variant<int, std::string>(std::string(value))) return;
    values_[std::string(key)] = std::string(value);
    others_.erase(std::string(key));
    dirty_ = true;
}

// Drops the kept unknown values too, and marks a change even when nothing was stored, so a flush
// right after it writes an empty object.
void Settings::Clear() {
    values_.clear();
    others_ = nlohmann::json::object();
    dirty_ = true;
}

void Settings::Save() {
    if (!backend_) return;
    nlohmann::json json = others_;
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value))
            json[key] = *i;
        else
            json[key] = std::get<std::string>(value);
    }
    std::string error;
    // Names typed by the player may hold broken UTF-8; keep them writable rather than throwing.
    if (backend_->Save(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", error)) {
        lastError_.clear();
    } else if (error != lastError_) {
        // Said once, not once a frame while the player types into a read-only store.
        LogLine("Settings: " + error);
        lastError_ = error;
    }
}

}  // namespace tiltyard
