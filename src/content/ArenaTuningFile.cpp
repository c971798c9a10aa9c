#include "content/ArenaTuningFile.h"

#include <cmath>
#include <functional>
#include <vector>

#include "content/ArenaScene.h"
#include "engine/Files.h"

namespace tiltyard::content {
namespace {

struct Knob {
    const char* key;
    double lowest, highest;
    bool whole;
    std::function<void(ArenaTuning&, double)> apply;
};

const std::vector<Knob>& Knobs() {
    static const std::vector<Knob> knobs = {
        {"enemysCount", 0, 9, true,
         [](ArenaTuning& t, double v) {
             t.enemysCount = static_cast<int>(v);
             t.leaderboardRows = t.enemysCount + 1;
         }},
        {"enemyRespawnTimer", 0, 60, false, [](ArenaTuning& t, double v) { t.enemyRespawnTimer = static_cast<float>(v); }},
        {"playerReviveTimer", 0, 60, false, [](ArenaTuning& t, double v) { t.playerReviveTimer = static_cast<float>(v); }},
        {"timer", 1, 3600, true, [](ArenaTuning& t, double v) { t.timer = static_cast<int>(v); }},
        {"propCount", 0, 400, true, [](ArenaTuning& t, double v) { t.propCount = static_cast<int>(v); }},
        {"playerSpeed", 0.5, 40, false, [](ArenaTuning& t, double v) { t.player.speed = static_cast<float>(v); }},
        {"botSpeed", 0.5, 40, false,
         [](ArenaTuning& t, double v) {
             for (RiderLook& bot : t.bots) bot.speed = static_cast<float>(v);
         }},
        {"playerDistanceTargeting", 1, 40, false,
         [](ArenaTuning& t, double v) { t.player.distanceTargeting = static_cast<float>(v); }},
        {"botDistanceTargeting", 1, 40, false,
         [](ArenaTuning& t, double v) {
             for (RiderLook& bot : t.bots) bot.distanceTargeting = static_cast<float>(v);
         }},
        {"killTimer", 0.5, 120, false, [](ArenaTuning& t, double v) { t.killTimer = static_cast<float>(v); }},
    };
    return knobs;
}

nlohmann::json& Accepted() {
    static nlohmann::json values;
    return values;
}

std::string Number(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

bool UseArenaTuning(const nlohmann::json& values, std::string& error) {
    if (!values.is_object()) {
        error = "the tuning must be a JSON object of names and numbers";
        return false;
    }
    for (const auto& [key, value] : values.items()) {
        const Knob* knob = nullptr;
        for (const Knob& k : Knobs())
            if (key == k.key) knob = &k;
        if (!knob) {
            std::string known;
            for (const Knob& k : Knobs()) known += (known.empty() ? "" : ", ") + std::string(k.key);
            error = "unknown tuning value '" + key + "' (known: " + known + ")";
            return false;
        }
        const std::string range = Number(knob->lowest) + " to " + Number(knob->highest);
        if (!value.is_number()) {
            error = "tuning value '" + key + "' must be a number from " + range;
            return false;
        }
        const double v = value.get<double>();
        if (!std::isfinite(v) || v < knob->lowest || v > knob->highest || (knob->whole && v != std::floor(v))) {
            error = "tuning value '" + key + "' is " + value.dump() + "; it must be " + (knob->whole ? "a whole number" : "a number") +
                    " from " + range;
            return false;
        }
    }
    Accepted() = values;
    return true;
}

bool UseArenaTuningText(const std::string& text, std::string& error) {
    const auto values = nlohmann::json::parse(text, nullptr, false);
    if (values.is_discarded()) {
        error = "the tuning is not valid JSON";
        return false;
    }
    return UseArenaTuning(values, error);
}

bool UseArenaTuningFile(const std::string& path, std::string& error) {
    const auto text = ReadTextFile(path);
    if (!text) {
        error = "cannot read the tuning file '" + path + "'";
        return false;
    }
    if (UseArenaTuningText(*text, error)) return true;
    error = "the tuning file '" + path + "': " + error;
    return false;
}

void ClearArenaTuning() { Accepted() = nullptr; }

const nlohmann::json& ArenaTuningValues() { return Accepted(); }

void ApplyArenaTuning(ArenaTuning& t) {
    if (!Accepted().is_object()) return;
    for (const Knob& k : Knobs())
        if (auto it = Accepted().find(k.key); it != Accepted().end()) k.apply(t, it->get<double>());
}

}  // namespace tiltyard::content
