#include "app/ReplayFile.h"

#include <cmath>

#include "app/RunSetup.h"
#include "content/ArenaTuningFile.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"

namespace tiltyard::app {
namespace {
constexpr const char* kFormatName = "tiltyard-replay";
// Two days of frames at 60 a second: more is a damaged (or hostile) file, not a match.
constexpr std::size_t kMostFrames = 10'000'000;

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
}  // namespace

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
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool ParseReplay(const std::string& text, Replay& r, std::string& error) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Fail(error, "is not valid JSON");
    if (j.value("format", std::string()) != kFormatName) return Fail(error, "is not a Tiltyard replay file");
    const auto version = j.find("formatVersion");
    if (version == j.end() || !version->is_number_integer()) return Fail(error, "names no format version");
    if (version->get<long long>() != Replay::kFormatVersion)
        return Fail(error, "has format version " + version->dump() + "; this game plays version " +
                               std::to_string(Replay::kFormatVersion));
    try {
        r = Replay{};
        r.gameVersion = j.at("gameVersion").get<std::string>();
        r.sceneIndex = j.at("scene").at("index").get<int>();
        r.sceneName = j.at("scene").at("name").get<std::string>();
        r.seed = j.at("seed").get<std::uint64_t>();
        const auto& screen = j.at("screen");
        if (!screen.is_array() || screen.size() != 2) return Fail(error, "has a damaged screen size");
        r.screenWidth = screen[0].get<int>();
        r.screenHeight = screen[1].get<int>();
        if (r.screenWidth < 16 || r.screenHeight < 16 || r.screenWidth > 16384 || r.screenHeight > 16384)
            return Fail(error, "has a damaged screen size");
        r.botsOnly = j.at("botsOnly").get<bool>();
        r.settings = j.at("settings");
        if (!r.settings.is_object()) return Fail(error, "has damaged settings");
        r.tuning = j.value("tuning", nlohmann::json());
        for (const auto& run : j.at("frameDeltas")) {
            const auto count = run.at(0).get<std::size_t>();
            const float dt = run.at(1).get<float>();
            if (!std::isfinite(dt) || dt <= 0 || dt > 1 || count > kMostFrames - r.frameDeltas.size())
                return Fail(error, "has damaged frame lengths");
            r.frameDeltas.insert(r.frameDeltas.end(), count, dt);
        }
        if (r.frameDeltas.size() != j.at("frames").get<std::size_t>()) return Fail(error, "is cut short: frames are missing");
        for (const auto& s : j.at("resizes")) {
            Replay::Resize resize{s.at(0).get<long>(), s.at(1).get<int>(), s.at(2).get<int>()};
            if (resize.width < 16 || resize.height < 16 || resize.width > 16384 || resize.height > 16384)
                return Fail(error, "has a damaged screen size");
            r.resizes.push_back(resize);
        }
        std::string why;
        const auto& events = j.at("events");
        if (!ParseInputScriptJson(events, r.events, why)) return Fail(error, "has damaged input (" + why + ")");
        double lastTime = 0;
        long lastFrame = 0;
        for (const auto& e : events) {
            const long frame = e.at("frame").get<long>();
            const double t = e.at("t").get<double>();
            if (frame < lastFrame || t < lastTime || frame >= static_cast<long>(r.frameDeltas.size()))
                return Fail(error, "has damaged input (events out of order)");
            lastFrame = frame;
            lastTime = t;
            r.eventFrames.push_back(frame);
        }
        r.lastMatchFrame = j.value("lastMatchFrame", 0L);
        if (r.lastMatchFrame < 0 || r.lastMatchFrame > static_cast<long>(r.frameDeltas.size()))
            return Fail(error, "has a damaged match start");
        r.outcome = j.value("outcome", nlohmann::json());
    } catch (const nlohmann::json::exception&) {
        return Fail(error, "is damaged: a field is missing or has the wrong type");
    }
    return true;
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
    const auto text = ReadTextFile(path);
    if (!text) {
        error = "cannot read the replay '" + path + "'";
        return false;
    }
    if (!ParseReplay(*text, out, error)) {
        error += " ('" + path + "')";
        return false;
    }
    return true;
}

std::vector<ScriptEvent> EventsByFrame(const Replay& r) {
    std::vector<ScriptEvent> events = r.events;
    for (std::size_t i = 0; i < events.size(); ++i) events[i].t = static_cast<double>(r.eventFrames[i]);
    return events;
}

nlohmann::json ReplayOutcome(nlohmann::json report) {
    report.erase("log");
    report.erase("objects");
    // The player's records are the player's, not the match's: a replay plays on records of its
    // own, so what depends on them (the level, new bests, the daily share) is no part of the
    // outcome.
    report.erase("records");
    if (auto results = report.find("results"); results != report.end() && results->is_object())
        for (const char* key : {"newBests", "level", "panel", "share"}) results->erase(key);
    return report;
}

std::string FirstDifference(const nlohmann::json& recorded, const nlohmann::json& replayed) {
    if (!recorded.is_object() || !replayed.is_object()) return recorded == replayed ? "" : "report";
    for (const auto& [key, value] : recorded.items()) {
        const auto it = replayed.find(key);
        if (it == replayed.end() || *it != value) return key;
    }
    for (const auto& [key, value] : replayed.items())
        if (!recorded.contains(key)) return key;
    return "";
}

bool LoadReplay(const std::string& path, const Runtime& runtime, RunSetup& setup, std::string& error) {
    auto replay = std::make_shared<Replay>();
    if (!ReadReplayFile(path, *replay, error)) return false;
    if (!runtime.HasScene(replay->sceneIndex) || runtime.SceneName(replay->sceneIndex) != replay->sceneName) {
        error = "the replay '" + path + "' is of a scene this game does not have ('" + replay->sceneName + "')";
        return false;
    }
    if (!replay->tuning.is_null() && !content::UseArenaTuning(replay->tuning, error)) {
        error = "the replay '" + path + "' has damaged tuning: " + error;
        return false;
    }
    if (replay->gameVersion != TILTYARD_VERSION)
        LogLine("Replay: recorded by tiltyard " + replay->gameVersion + ", played by " TILTYARD_VERSION "; it may end differently");
    setup.sceneIndex = replay->sceneIndex;
    setup.inputEvents = EventsByFrame(*replay);
    setup.replay = std::move(replay);
    return true;
}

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
    for (const auto& entry : GameSettings().Values())
        std::visit([&](const auto& v) { values[entry.first] = v; }, entry.second);
    return values;
}

}  // namespace tiltyard::app
