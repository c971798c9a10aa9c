#include "app/ReplayFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "app/BuildId.h"
#include "app/RunSetup.h"
#include "content/ArenaTuningFile.h"
#include "content/GameContent.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"

namespace tiltyard::app {
namespace {
constexpr const char* kFormatName = "tiltyard-replay";
// Two days of frames at 60 a second: more is a damaged (or hostile) file, not a match.
constexpr std::size_t kMostFrames = 10'000'000;
// Far above any real recording (an hour of window frames is a few megabytes), far below what
// would exhaust memory.
constexpr std::size_t kLargestReplay = 256u << 20;
// A replay's deepest part is an event's pad or a report's rider; this leaves room to spare.
constexpr int kDeepestNesting = 64;

// Holds the settings text in a string: Save replaces it and a later Load returns the replacement,
// so changes last as long as this object and reach no file. Load reports the store as existing
// even if nothing was saved yet.
class MemorySettings final : public SettingsBackend {
public:
    explicit MemorySettings(std::string text) : text_(std::move(text)) {}
    bool Load(std::string& text, bool& exists) override {
        text = text_;
        exists = true;
        return true;
    }
    bool Save(const std::string& text, std::string&) override {
        text_ = text;
        return true;
    }
    std::string Describe() const override { return "settings kept in memory"; }

private:
    std::string text_;
};

bool Fail(std::string& error, const std::string& why) {
    error = "the replay " + why;
    return false;
}

// A replay's own texts reach the terminal: no control characters, one line, cut short.
std::string Printable(const std::string& text, std::size_t maxLength = 80) { return CleanForDisplay(text, maxLength); }

// A whole number in lo..hi at `value`, else a reason naming `what`.
bool Whole(const nlohmann::json& value, long long lo, long long hi, const std::string& what, long long& out, std::string& error) {
    const auto v = JsonWholeNumber(value, lo, hi);
    if (!v) {
        error = what + ": needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " +
                Printable(value.dump(), 40);
        return false;
    }
    out = *v;
    return true;
}

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Hex(std::uint64_t v, int digits) {
    static const char* kDigits = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 15];
    return out;
}

std::optional<std::uint32_t> ParseHash(const std::string& s) {
    if (s.size() != 8) return std::nullopt;
    std::uint32_t h = 0;
    for (const char c : s) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        h = h << 4 | static_cast<std::uint32_t>(d);
    }
    return h;
}

// The sounds of a report as their count and a hash: the list is most of a recording, and a
// replay needs only to know that it heard the same.
nlohmann::json SoundsDigest(const nlohmann::json& sounds) {
    return {{"count", sounds.size()}, {"hash", Hex(Fnv1a(sounds.dump()), 16)}};
}

void HashInto(const nlohmann::json& value, const std::string& path, int depth, StateHashes& out) {
    // Down to a rider's own fields ("riders[3].scores"); what is below them is hashed whole.
    constexpr int kDeepest = 3;
    // What only presents the match, and changes every frame, is one hash a part.
    const bool whole = depth == 1 && (path == "indicators" || path == "sounds" || path == "popups");
    if (whole) {
        out.emplace_back(path, static_cast<std::uint32_t>(Fnv1a(value.dump()) >> 32));
        return;
    }
    if (depth < kDeepest && value.is_object() && !value.empty()) {
        for (const auto& [key, v] : value.items()) HashInto(v, path.empty() ? key : path + "." + key, depth + 1, out);
        return;
    }
    if (depth < kDeepest && value.is_array() && !value.empty() && value.front().is_structured()) {
        for (std::size_t i = 0; i < value.size(); ++i) HashInto(value[i], path + "[" + std::to_string(i) + "]", depth + 1, out);
        return;
    }
    out.emplace_back(path, static_cast<std::uint32_t>(Fnv1a(value.dump()) >> 32));
}

// Which of the fields that differ is named: the riders, whose moves cause the rest, then the
// match's standing, then the other fields of play, and last what only presents the match (a
// divergence shows there too, but as a consequence).
int NamingRank(const std::string& path) {
    const std::string key = path.substr(0, path.find_first_of(".["));
    if (key == "riders") return 0;
    if (key == "knockOuts" || key == "leaderboard" || key == "killsCount" || key == "gameState") return 1;
    for (const char* shown : {"camera", "indicators", "popups", "sounds", "timerText", "time", "frame"})
        if (key == shown) return 3;
    return 2;
}

// The file keeps each field's path once, in "fields"; a check is its frame and a text of
// "INDEX=HASH" (or "INDEX=-" for a field gone) separated by spaces, a few bytes a field.
bool ParseStateChecks(const nlohmann::json& j, Replay& r, std::string& error) {
    const auto it = j.find("stateHashes");
    if (it == j.end()) return true;
    const auto& block = *it;
    const auto every = block.is_object() && block.contains("every") ? JsonWholeNumber(block["every"], 1, 1'000'000) : std::nullopt;
    const auto fields = block.is_object() ? block.find("fields") : block.end();
    const auto checks = block.is_object() ? block.find("checks") : block.end();
    if (!every || fields == block.end() || !fields->is_array() || checks == block.end() || !checks->is_array())
        return Fail(error, "has damaged state hashes");
    std::vector<std::string> paths;
    for (const auto& f : *fields) {
        if (!f.is_string()) return Fail(error, "has damaged state hashes (a field that is no text)");
        paths.push_back(f.get<std::string>());
    }
    r.stateHashEvery = static_cast<int>(*every);
    long last = 0;
    for (const auto& check : *checks) {
        const auto frame = check.is_array() && check.size() == 2 && check[1].is_string()
                               ? JsonWholeNumber(check[0], last + 1, static_cast<long long>(r.frameDeltas.size()))
                               : std::nullopt;
        if (!frame) return Fail(error, "has damaged state hashes (at check " + std::to_string(r.stateChecks.size()) + ")");
        Replay::StateCheck c{static_cast<long>(*frame), {}};
        const std::string& text = check[1].get_ref<const std::string&>();
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            const std::string_view entry(text.data() + at, end - at);
            const std::size_t eq = entry.find('=');
            std::size_t index = 0;
            const auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + (eq == std::string_view::npos ? 0 : eq), index);
            const std::string_view hash = eq == std::string_view::npos ? std::string_view() : entry.substr(eq + 1);
            const auto h = ParseHash(std::string(hash));
            if (ec != std::errc() || ptr != entry.data() + eq || index >= paths.size() || (hash != "-" && !h))
                return Fail(error, "has damaged state hashes (at frame " + std::to_string(*frame) + ")");
            c.changed.emplace_back(paths[index], h);
            at = end + 1;
        }
        last = c.frame;
        r.stateChecks.push_back(std::move(c));
    }
    return true;
}
}  // namespace

StateHashes HashState(const nlohmann::json& state) {
    StateHashes out;
    HashInto(state, "", 0, out);
    return out;
}

std::string FirstDifferentField(const std::map<std::string, std::uint32_t>& recorded, const StateHashes& replayed) {
    std::vector<std::string> differ;
    std::map<std::string, std::uint32_t, std::less<>> seen;
    for (const auto& [path, hash] : replayed) {
        seen.emplace(path, hash);
        const auto it = recorded.find(path);
        if (it == recorded.end() || it->second != hash) differ.push_back(path);
    }
    for (const auto& [path, hash] : recorded)
        if (!seen.count(path)) differ.push_back(path);
    std::stable_sort(differ.begin(), differ.end(), [](const std::string& a, const std::string& b) { return NamingRank(a) < NamingRank(b); });
    return differ.empty() ? std::string() : differ.front();
}

std::string RecordingGameVersion() { return std::string(TILTYARD_VERSION) + " (" + BuildId() + ")"; }

nlohmann::json RecordedSettings(const nlohmann::json& values) {
    // The name and the tutorial's progress steer play; sound, music and palette its presentation.
    static const char* const kKept[] = {"PlayerName", "tutorial", "Sound", "Music", "Palette"};
    nlohmann::json kept = nlohmann::json::object();
    if (!values.is_object()) return kept;
    for (const char* key : kKept)
        if (const auto it = values.find(key); it != values.end()) kept[key] = *it;
    return kept;
}

std::string ReplayText(const Replay& r) {
    nlohmann::json deltas = nlohmann::json::array();
    for (std::size_t i = 0; i < r.frameDeltas.size();) {
        std::size_t j = i;
        while (j < r.frameDeltas.size() && r.frameDeltas[j] == r.frameDeltas[i]) ++j;
        deltas.push_back({j - i, r.frameDeltas[i]});
        i = j;
    }
    nlohmann::json resizes = nlohmann::json::array();
    for (const Replay::Resize& s : r.resizes) resizes.push_back({s.frame, s.width, s.height});
    nlohmann::json events = nlohmann::json::array();
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        nlohmann::json e = ScriptEventJson(r.events[i]);
        e["frame"] = i < r.eventFrames.size() ? r.eventFrames[i] : 0;
        events.push_back(std::move(e));
    }
    nlohmann::json j = {{"format", kFormatName},
                        {"formatVersion", Replay::kFormatVersion},
                        {"gameVersion", r.gameVersion},
                        {"scene", {{"index", r.sceneIndex}, {"name", r.sceneName}}},
                        {"seed", r.seed},
                        {"screen", {r.screenWidth, r.screenHeight}},
                        {"botsOnly", r.botsOnly},
                        {"settings", r.settings},
                        {"tuning", r.tuning},
                        {"frames", r.frameDeltas.size()},
                        {"frameDeltas", std::move(deltas)},
                        {"resizes", std::move(resizes)},
                        {"events", std::move(events)},
                        {"lastMatchFrame", r.lastMatchFrame},
                        {"outcome", r.outcome}};
    if (!r.today.empty()) j["today"] = r.today;
    if (r.stateHashEvery > 0) {
        std::map<std::string, std::size_t, std::less<>> index;
        nlohmann::json fields = nlohmann::json::array();
        nlohmann::json checks = nlohmann::json::array();
        for (const Replay::StateCheck& c : r.stateChecks) {
            std::string changed;
            for (const auto& [path, hash] : c.changed) {
                const auto [it, added] = index.emplace(path, fields.size());
                if (added) fields.push_back(path);
                if (!changed.empty()) changed += ' ';
                changed += std::to_string(it->second) + "=" + (hash ? Hex(*hash, 8) : "-");
            }
            checks.push_back({c.frame, std::move(changed)});
        }
        j["stateHashes"] = {{"every", r.stateHashEvery}, {"fields", std::move(fields)}, {"checks", std::move(checks)}};
    }
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool ParseReplay(const std::string& text, Replay& r, std::string& error) {
    std::string why;
    const auto parsed = ParseBoundedJson(text, kDeepestNesting, &why);
    if (!parsed) return Fail(error, why == "not valid JSON" ? "is not valid JSON" : "is not valid JSON (" + why + ")");
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) return Fail(error, "is not valid JSON (not an object)");
    const auto format = j.find("format");
    if (format == j.end() || !format->is_string() || *format != kFormatName) return Fail(error, "is not a Tiltyard replay file");
    const auto version = j.find("formatVersion");
    if (version == j.end() || !version->is_number_integer()) return Fail(error, "names no format version");
    if (!JsonWholeNumber(*version, Replay::kFormatVersion, Replay::kFormatVersion))
        return Fail(error, "has format version " + Printable(version->dump(), 20) + "; this game plays version " +
                               std::to_string(Replay::kFormatVersion));
    r = Replay{};
    auto damaged = [&](const std::string& field) { return Fail(error, "is damaged: a field is missing or has the wrong type (" + field + ")"); };
    const JsonField top{j, &why};
    if (!top.String("gameVersion", 200, r.gameVersion, true)) return damaged(why);
    const auto scene = j.find("scene");
    if (scene == j.end() || !scene->is_object()) return damaged("scene: missing");
    const JsonField sceneField{*scene, &why};
    if (!sceneField.Int("index", 0, 1'000'000, r.sceneIndex, true) || !sceneField.String("name", 200, r.sceneName, true))
        return damaged("scene." + why);
    if (!top.Unsigned("seed", r.seed, true)) return damaged(why);
    const auto screen = j.find("screen");
    long long width = 0, height = 0;
    if (screen == j.end() || !screen->is_array() || screen->size() != 2 || !Whole((*screen)[0], 16, 16384, "screen[0]", width, why) ||
        !Whole((*screen)[1], 16, 16384, "screen[1]", height, why))
        return Fail(error, "has a damaged screen size");
    r.screenWidth = static_cast<int>(width);
    r.screenHeight = static_cast<int>(height);
    if (!top.Bool("botsOnly", r.botsOnly, true)) return damaged(why);
    const auto settings = j.find("settings");
    if (settings == j.end() || !settings->is_object()) return Fail(error, "has damaged settings");
    r.settings = RecordedSettings(*settings);
    // Of the wrong type, the store would start empty and the run would differ unannounced.
    for (const auto& [key, value] : r.settings.items()) {
        const bool fits = key == "PlayerName" ? value.is_string() : JsonWholeNumber(value, INT32_MIN, INT32_MAX).has_value();
        if (!fits) return Fail(error, "has damaged settings (" + key + ": " + Printable(value.dump(), 40) + ")");
    }
    r.tuning = j.value("tuning", nlohmann::json());
    if (!r.tuning.is_null() && !r.tuning.is_object()) return Fail(error, "has damaged tuning (not an object)");

    const auto deltas = j.find("frameDeltas");
    if (deltas == j.end() || !deltas->is_array()) return damaged("frameDeltas: missing");
    for (const auto& run : *deltas) {
        long long count = 0;
        const bool shaped = run.is_array() && run.size() == 2 && run[1].is_number();
        const double dt = shaped ? run[1].get<double>() : 0;
        if (!shaped || !Whole(run[0], 0, static_cast<long long>(kMostFrames - r.frameDeltas.size()), "count", count, why) ||
            !std::isfinite(dt) || dt <= 0 || dt > 1)
            return Fail(error, "has damaged frame lengths (at frame " + std::to_string(r.frameDeltas.size()) + ")");
        r.frameDeltas.insert(r.frameDeltas.end(), static_cast<std::size_t>(count), static_cast<float>(dt));
    }
    const long frames = static_cast<long>(r.frameDeltas.size());
    long long stated = 0;
    if (!top.Int("frames", 0, static_cast<long long>(kMostFrames), stated, true)) return damaged(why);
    if (stated != frames) return Fail(error, "is cut short: frames are missing");

    const auto resizes = j.find("resizes");
    if (resizes == j.end() || !resizes->is_array()) return damaged("resizes: missing");
    long lastResize = 0;
    for (const auto& s : *resizes) {
        long long frame = 0, w = 0, h = 0;
        if (!s.is_array() || s.size() != 3 || !Whole(s[0], lastResize, frames, "frame", frame, why) || !Whole(s[1], 16, 16384, "width", w, why) ||
            !Whole(s[2], 16, 16384, "height", h, why))
            return Fail(error, "has a damaged screen size (resize " + std::to_string(r.resizes.size()) + (why.empty() ? "" : ": " + why) + ")");
        lastResize = static_cast<long>(frame);
        r.resizes.push_back({static_cast<long>(frame), static_cast<int>(w), static_cast<int>(h)});
    }

    const auto events = j.find("events");
    if (events == j.end()) return damaged("events: missing");
    if (!ParseInputScriptJson(*events, r.events, why)) return Fail(error, "has damaged input (" + Printable(why, 200) + ")");
    // Order is judged by frame: game time stands still while paused, so a resume may carry the
    // time of the pause it ends (or, in older recordings, an earlier one).
    long lastFrame = 0;
    for (const auto& e : *events) {
        const auto frame = e.contains("frame") ? JsonWholeNumber(e["frame"], 0, frames - 1) : std::nullopt;
        if (!frame) return Fail(error, "has damaged input (an event's frame is missing or outside the recording)");
        if (*frame < lastFrame) return Fail(error, "has damaged input (events out of order)");
        lastFrame = static_cast<long>(*frame);
        r.eventFrames.push_back(lastFrame);
    }
    long long lastMatch = 0;
    if (!top.Int("lastMatchFrame", 0, frames, lastMatch)) return Fail(error, "has a damaged match start");
    r.lastMatchFrame = static_cast<long>(lastMatch);
    if (!top.String("today", 10, r.today)) return damaged(why);
    if (!r.today.empty() && !content::IsDate(r.today)) return Fail(error, "has a damaged day (today)");

    const auto outcome = j.find("outcome");
    if (outcome == j.end() || !outcome->is_object())
        return Fail(error, "has no outcome to check the run against (the recording was not finished)");
    r.outcome = *outcome;
    // Older recordings keep the list of sounds itself.
    if (const auto sounds = r.outcome.find("sounds"); sounds != r.outcome.end() && sounds->is_array()) *sounds = SoundsDigest(*sounds);
    return ParseStateChecks(j, r, error);
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error, ReadFailure* failure) {
    std::string why;
    // Standard input can be read only once: the window reads the screen size and the run reads
    // the replay from the one text.
    static std::optional<std::string> fromStdin;
    std::optional<std::string> text = path == "-" && fromStdin ? fromStdin : ReadBoundedText(path, kLargestReplay, &why, failure);
    if (path == "-" && text) fromStdin = text;
    if (!text) {
        error = "cannot read the replay '" + Printable(path, 200) + "': " + why;
        return false;
    }
    if (!ParseReplay(*text, out, error)) {
        error += " ('" + Printable(path, 200) + "')";
        return false;
    }
    return true;
}

// Replaces each event's time in seconds with its frame number: an event applied in frame 120 gets
// t = 120.0 whatever its game time was. It needs at least as many eventFrames as events.
std::vector<ScriptEvent> EventsByFrame(const Replay& r) {
    std::vector<ScriptEvent> events = r.events;
    for (std::size_t i = 0; i < events.size(); ++i) events[i].t = static_cast<double>(r.eventFrames[i]);
    return events;
}

nlohmann::json ReplayOutcome(nlohmann::json report) {
    report.erase("log");
    report.erase("objects");
    // The player's records are the player's, not the match's: a replay plays on records of its
    // own, so what depends on them (the level before and after with its unlocks, the experience
    // with the day's goals in it, new bests, the daily share, the story told of them) is no part
    // of the outcome.
    report.erase("records");
    if (auto results = report.find("results"); results != report.end() && results->is_object())
        for (const char* key : {"newBests", "level", "levelBefore", "xpGained", "unlocked", "goalsMet", "story", "panel", "share"})
            results->erase(key);
    if (const auto sounds = report.find("sounds"); sounds != report.end() && sounds->is_array()) *sounds = SoundsDigest(*sounds);
    return report;
}

namespace {
// A number by its value, as JSON means it: a recording that went through another JSON tool (a
// page's script writes 8.0 as 8, -0.0 as 0) holds the same outcome.
void CanonicalNumbers(nlohmann::json& value) {
    if (value.is_structured()) {
        for (auto& v : value) CanonicalNumbers(v);
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        constexpr double kExactLimit = 9007199254740992.0;  // 2^53: every whole number below is exact
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < kExactLimit) value = static_cast<std::int64_t>(d);
    }
}
}  // namespace

std::string FirstDifference(const nlohmann::json& recorded, const nlohmann::json& replayed) {
    if (!recorded.is_object() || !replayed.is_object()) return recorded == replayed ? "" : "report";
    nlohmann::json a = recorded, b = replayed;
    CanonicalNumbers(a);
    CanonicalNumbers(b);
    std::map<std::string, std::uint32_t> hashes;
    for (auto& [path, hash] : HashState(a)) hashes.emplace(std::move(path), hash);
    return FirstDifferentField(hashes, HashState(b));
}

bool LoadReplay(const std::string& path, const Runtime& runtime, RunSetup& setup, std::string& error) {
    auto replay = std::make_shared<Replay>();
    ReadFailure failure = ReadFailure::None;
    if (!ReadReplayFile(path, *replay, error, &failure)) {
        // Missing or unreadable is the system's; a file of the wrong kind or shape is refused.
        if (failure == ReadFailure::CannotRead) setup.failureCode = 1;
        return false;
    }
    if (!runtime.HasScene(replay->sceneIndex) || runtime.SceneName(replay->sceneIndex) != replay->sceneName) {
        error = "the replay '" + Printable(path, 200) + "' is of a scene this game does not have ('" + Printable(replay->sceneName) + "')";
        return false;
    }
    if (!replay->tuning.is_null() && !content::UseArenaTuning(replay->tuning, error)) {
        error = "the replay '" + Printable(path, 200) + "' has damaged tuning: " + Printable(error, 200);
        return false;
    }
    if (replay->gameVersion != RecordingGameVersion()) {
        const std::string line = "this replay was recorded by tiltyard " + Printable(replay->gameVersion) + ", not by this build (" +
                                 RecordingGameVersion() + "); it may end differently";
        // On stderr even when the log is kept quiet (a report on standard output).
        if (Log().quiet) std::fprintf(stderr, "tiltyard: %s\n", line.c_str());
        LogLine("Replay: " + line);
    }
    setup.sceneIndex = replay->sceneIndex;
    setup.inputEvents = EventsByFrame(*replay);
    setup.replay = std::move(replay);
    return true;
}

// PrepareRun calls this after opening the default settings, so the recorded values replace that
// store.
void StartReplay(const Replay& replay, Runtime& runtime) {
    OpenScratchSettings(replay.settings);
    runtime.screen = {replay.screenWidth, replay.screenHeight};
}

void OpenScratchSettings(const nlohmann::json& values) {
    GameSettings().Close();
    GameSettings().Open(std::make_unique<MemorySettings>(values.dump()));
}

nlohmann::json SettingsValues() {
    nlohmann::json values = nlohmann::json::object();
    // Each value is a variant; visiting it keeps its own type in the JSON, giving the form that
    // OpenScratchSettings takes back.
    for (const auto& entry : GameSettings().Values())
        std::visit([&](const auto& v) { values[entry.first] = v; }, entry.second);
    return values;
}

}  // namespace tiltyard::app
