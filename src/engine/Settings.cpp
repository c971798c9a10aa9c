#include "engine/Settings.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace tiltyard {

Settings& GameSettings() {
    static Settings settings;
    return settings;
}

bool FileSettingsBackend::Load(std::string& text, bool& exists) {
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
    const std::string aside = path_ + ".corrupt-" + std::to_string(std::time(nullptr));
    if (std::rename(path_.c_str(), aside.c_str()) == 0) LogLine("Settings: kept the unreadable file as " + aside);
}

void Settings::Open(std::unique_ptr<SettingsBackend> backend) {
    backend_ = std::move(backend);
    values_.clear();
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
    for (auto& [key, value] : json.items()) {
        if (value.is_number_integer()) {
            const auto v = value.get<long long>();
            if (v >= INT32_MIN && v <= INT32_MAX) values_[key] = static_cast<int>(v);
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        }
        // Anything else is not ours; it is dropped at the next write.
    }
}

void Settings::OpenDefault() { Open(std::make_unique<FileSettingsBackend>(AppPaths::ConfigDir() + "/settings.json")); }
void Settings::Close() {
    backend_.reset();
    values_.clear();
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
    values_[std::string(key)] = value;
    Save();
}

void Settings::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    Save();
}

void Settings::Clear() {
    values_.clear();
    Save();
}

void Settings::Save() {
    if (!backend_) return;
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value))
            json[key] = *i;
        else
            json[key] = std::get<std::string>(value);
    }
    std::string error;
    // Names typed by the player may hold broken UTF-8; keep them writable rather than throwing.
    if (!backend_->Save(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", error))
        LogLine("Settings: " + error);
}

}  // namespace tiltyard
