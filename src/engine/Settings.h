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
    // The last Load failed on a file that must stay as it is (no permission, an I/O error, not
    // a regular file): the run goes on in memory and writes nothing. Otherwise it is set aside.
    virtual bool LoadKeepsFile() const { return false; }
    // Reads the text as it is now (none: missing or unreadable), lets `change` make the new text
    // from it (none: nothing to write) and writes that; a file backend holds a lock beside the
    // file all through, so two instances never write over each other's changes.
    using Change = std::function<std::optional<std::string>(const std::optional<std::string>& now)>;
    virtual bool Update(const Change& change, std::string& error);
};

// Loads a data file the game picks itself: missing (or a link to nothing) is `exists` false;
// a file that cannot be read or is not a regular file fails with `keep` set; a regular file
// larger than `maxBytes` fails without it.
bool LoadDataFile(const std::string& path, std::size_t maxBytes, std::string& text, bool& exists, std::string& error, bool& keep);

class FileSettingsBackend final : public SettingsBackend {
public:
    explicit FileSettingsBackend(std::string path) : path_(std::move(path)) {}
    // Also clears the temporaries a killed write left beside the file.
    bool Load(std::string& text, bool& exists) override;
    bool Save(const std::string& text, std::string& error) override;
    void SetAside() override;
    std::string Describe() const override { return path_; }
    std::string LoadError() const override { return loadError_; }
    bool LoadKeepsFile() const override { return keep_; }
    bool Update(const Change& change, std::string& error) override;

private:
    std::string path_;
    std::string loadError_;
    bool keep_ = false;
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
    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings() { Flush(); }
    // Whole settings traded, nothing written (a run context keeps one of its own).
    friend void swap(Settings& a, Settings& b) noexcept {
        using std::swap;
        swap(a.changed_, b.changed_);
        swap(a.clock_, b.clock_);
        swap(a.lastSave_, b.lastSave_);
        swap(a.backend_, b.backend_);
        swap(a.values_, b.values_);
        swap(a.others_, b.others_);
        swap(a.dirty_, b.dirty_);
        swap(a.lastError_, b.lastError_);
    }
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
    // Why the last write failed; empty when it did not.
    const std::string& LastError() const { return lastError_; }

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
    bool readOnly_ = false;  // the file could not be read and stays as it is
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
