#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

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
    // Why the last Load failed, when the backend knows.
    virtual std::string LoadError() const { return {}; }
};

class FileSettingsBackend final : public SettingsBackend {
public:
    explicit FileSettingsBackend(std::string path) : path_(std::move(path)) {}
    // Also clears the temporaries a killed write left beside the file.
    bool Load(std::string& text, bool& exists) override;
    bool Save(const std::string& text, std::string& error) override;
    void SetAside() override;
    std::string Describe() const override { return path_; }
    std::string LoadError() const override { return loadError_; }

private:
    std::string path_;
    std::string loadError_;
};

// A key the game reads, with the type and the values it may hold. A stored value outside these
// reads as the default and stays in the file as it was.
struct KnownSetting {
    const char* key;
    bool isInt;
    int min = 0, max = 0;  // ints only
};
const KnownSetting* FindKnownSetting(std::string_view key);

// Persistent ints and strings. A missing int reads 0, a missing string reads empty. Changes are
// written atomically: by FlushIfDue at most once a second (the frame loop calls it every frame),
// by Flush at a scene change and by Close. A write re-reads the file and changes only the keys
// this run set, so another instance's changes survive. Keys the game does not know keep their
// values, whatever their type; only a file that is no JSON object at all is set aside.
class Settings {
public:
    ~Settings() { Flush(); }
    void Open(std::unique_ptr<SettingsBackend> backend);
    void OpenDefault();  // settings.json in the config folder
    void Close();
    // Writes pending changes, if any.
    void Flush();
    // Writes pending changes unless the last write was less than a second ago.
    void FlushIfDue();
    static constexpr double kSecondsBetweenWrites = 1.0;
    // Seconds of a clock that only goes forward; the steady clock unless a test gives one.
    void UseClock(std::function<double()> clock);
    bool Pending() const { return dirty_; }

    int GetInt(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool Has(std::string_view key) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void Clear();

    const std::map<std::string, std::variant<int, std::string>, std::less<>>& Values() const { return values_; }

private:
    void Save();
    std::optional<nlohmann::json> ReadAsSettings(const std::string& text) const;
    std::string Described() const;
    std::set<std::string, std::less<>> changed_;  // keys this run set or cleared
    std::function<double()> clock_ = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    std::optional<double> lastSave_;
    std::unique_ptr<SettingsBackend> backend_;
    std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
    nlohmann::json others_ = nlohmann::json::object();  // values of other types, kept as read
    bool dirty_ = false;
    std::string lastError_;
};

Settings& GameSettings();

// "Reduced motion": the int setting (1 on, 0 off) when stored, else the run's default (off, or
// on for a system that asks for less motion: --reduced-motion, which the page passes when the
// browser prefers reduced motion). Score pop-ups then stand still and smashed props throw no
// pieces; nothing the match counts changes.
inline constexpr std::string_view kReducedMotionSetting = "ReducedMotion";
void SetReducedMotionDefault(bool on);
bool ReducedMotion();

}  // namespace tiltyard
