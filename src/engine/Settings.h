#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tiltyard {

// Where the settings text lives: a file on the desktop, browser storage on the web.
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    virtual bool Load(std::string& text, bool& exists) = 0;
    virtual bool Save(const std::string& text, std::string& error) = 0;
    // Keeps an unreadable store aside instead of overwriting it.
    virtual void SetAside() {}
    virtual std::string Describe() const = 0;
};

class FileSettingsBackend final : public SettingsBackend {
public:
    explicit FileSettingsBackend(std::string path) : path_(std::move(path)) {}
    bool Load(std::string& text, bool& exists) override;
    bool Save(const std::string& text, std::string& error) override;
    void SetAside() override;
    std::string Describe() const override { return path_; }

private:
    std::string path_;
};

// Persistent ints and strings. A missing int reads 0, a missing string reads empty. Every
// change is written at once, atomically.
class Settings {
public:
    void Open(std::unique_ptr<SettingsBackend> backend);
    void OpenDefault();  // settings.json in the config folder
    void Close();

    int GetInt(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool Has(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void Clear();

    const std::map<std::string, std::variant<int, std::string>, std::less<>>& Values() const { return values_; }

private:
    void Save();
    std::unique_ptr<SettingsBackend> backend_;
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

Settings& GameSettings();

}  // namespace tiltyard
