/*
 * Checks a designer's JSON tuning and later writes its values into an arena's tuning and a match's
 * rules. One table of knobs serves both ends: the checks take key names and ranges from it, and
 * the appliers run its setters. A file passes through text to a parsed object, and that object is
 * stored only once every value in it has passed, so a refusal leaves the earlier one in force. The
 * appliers read the store when called, so they affect only what is built afterwards. Per-slot
 * tunings have a store of their own but borrow the same check.
 */
#include "content/ArenaTuningFile.h"

#include "engine/RunContext.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "arena/Match.h"
#include "content/ArenaScene.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"

namespace tiltyard::content {
namespace {

// One accepted key. Both limits are inclusive, and `whole` also refuses fractions. A row fills
// either `apply` or `rule` and leaves the other empty; calling an empty std::function throws, so
// callers test it first.
struct Knob {
    const char* key;
    double lowest, highest;
    bool whole;
    std::function<void(ArenaTuning&, double)> apply;
    // Keys of the match's rules rather than of the arena's build.
    std::function<void(MatchRules&, double)> rule = {};
};

constexpr double kShareSteps = 1000;  // knockOutShare as a fraction of whole thousandths

const std::vector<Knob>& Knobs() {
    static const std::vector<Knob> knobs = {
        {"enemysCount", 0, 9, true,
         [](ArenaTuning& t, double v) {
             // The board has a row for the player as well as one per bot, so the two counts must
             // change together: 4 bots need 5 rows.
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
             // Writes every template present at the time, so the bots must already be in the list
             // when a tuning is applied.
             for (RiderLook& bot : t.bots) bot.speed = static_cast<float>(v);
         }},
        {"playerDistanceTargeting", 1, 40, false,
         [](ArenaTuning& t, double v) { t.player.distanceTargeting = static_cast<float>(v); }},
        {"botDistanceTargeting", 1, 40, false,
         [](ArenaTuning& t, double v) {
             for (RiderLook& bot : t.bots) bot.distanceTargeting = static_cast<float>(v);
         }},
        {"killTimer", 0.5, 120, false, [](ArenaTuning& t, double v) { t.killTimer = static_cast<float>(v); }},
        {"shuffleBreeds", 0, 1, true, [](ArenaTuning& t, double v) { t.shuffleBreeds = v != 0; }},
        {"propPoints", 0, 100, true, {}, [](MatchRules& r, double v) { r.propPoints = static_cast<int>(v); }},
        {"chestPoints", 0, 1000, true, {}, [](MatchRules& r, double v) { r.chestPoints = static_cast<int>(v); }},
        {"knockOutShare", 0, 1, false, {},
         [](MatchRules& r, double v) {
             // The share is kept as a whole-number fraction: 0.25 becomes 250 over 1000, and
             // 0.3337 rounds to 334 over 1000. Numerator and denominator are set together, since a
             // mode may have left another denominator, such as 2, in place.
             r.knockOutShareNum = static_cast<int>(std::lround(v * kShareSteps));
             r.knockOutShareDen = static_cast<int>(kShareSteps);
         }},
        {"botStrikeCycleMin", 0.2, 60, false, {}, [](MatchRules& r, double v) { r.strikeCycleLow = static_cast<float>(v); }},
        {"botStrikeCycleMax", 0.2, 60, false, {}, [](MatchRules& r, double v) { r.strikeCycleHigh = static_cast<float>(v); }},
        {"botTarget", 0, 2, true, {}, [](MatchRules& r, double v) { r.botTarget = static_cast<MatchRules::BotTarget>(static_cast<int>(v)); }},
        {"botChaseRange", 0, 200, false, {}, [](MatchRules& r, double v) { r.botChaseRange = static_cast<float>(v); }},
    };
    return knobs;
}

// The single store of accepted values. It starts as JSON null, which the appliers take to mean
// that nothing was tuned.
nlohmann::json& Accepted() {
    static nlohmann::json values;
    // A static's initialiser runs once, so the store is handed to RunState::Keep on the first call
    // only; the comma expression just supplies a value to initialise with.
    static const bool kept = (RunState::Keep(values), true);
    (void)kept;
    return values;
}

// Prints a limit without trailing zeros. std::to_string gives six decimals, so 0.5 goes from
// "0.500000" to "0.5", and 60 from "60.000000" to "60." and then "60". The decimals are also what
// keeps the zero of 60 itself from being stripped.
std::string Number(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

// Accepts the object whole or not at all, and replaces the earlier one rather than merging with
// it. An empty object passes and changes no value.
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
            error = "unknown tuning value '" + CleanForDisplay(key, 60) + "' (known: " + known + ")";
            return false;
        }
        const std::string range = Number(knob->lowest) + " to " + Number(knob->highest);
        if (!value.is_number()) {
            error = "tuning value '" + CleanForDisplay(key, 60) + "' must be a number from " + range;
            return false;
        }
        const double v = value.get<double>();
        // NaN compares false with both limits, so it needs the finite test. Wholeness goes by
        // value, not by spelling: 9.0 passes for enemysCount, 8.5 does not.
        if (!std::isfinite(v) || v < knob->lowest || v > knob->highest || (knob->whole && v != std::floor(v))) {
            error = "tuning value '" + CleanForDisplay(key, 60) + "' is " + value.dump() + "; it must be " + (knob->whole ? "a whole number" : "a number") +
                    " from " + range;
            return false;
        }
    }
    // The strike cycle is a range: its low end above its high end would be no range at all.
    const MatchRules arena = MatchRules::Arena();
    // An end that was not given is taken from the arena's rules, so a lone botStrikeCycleMin is
    // still held against a maximum. The loop above has shown any value present to be a number, so
    // reading it as a double cannot fail on its type.
    const double low = values.value("botStrikeCycleMin", static_cast<double>(arena.strikeCycleLow));
    const double high = values.value("botStrikeCycleMax", static_cast<double>(arena.strikeCycleHigh));
    if (low > high) {
        error = "tuning values 'botStrikeCycleMin' (" + Number(low) + ") and 'botStrikeCycleMax' (" + Number(high) +
                ") make no range: the first must not be above the second";
        return false;
    }
    Accepted() = values;
    return true;
}

// Parses twice: the first pass, bounded in depth, yields the values, and the second only looks for
// repeated keys, which a finished JSON object no longer shows.
bool UseArenaTuningText(const std::string& text, std::string& error) {
    std::string why;
    const auto values = ParseBoundedJson(text, kTuningLimits.maxDepth, &why);
    if (!values) {
        error = "the tuning is " + why;
        return false;
    }
    // A key given twice is a slip in editing: say which, rather than keep the last silently.
    std::set<std::string> seen;
    std::string twice;
    // Depth 1 is the outermost object's own keys. With {"timer": 60, "timer": 90} the second
    // insert fails and "timer" is remembered; after that first repeat no more keys are looked at.
    // Returning true keeps the parser going.
    nlohmann::json::parser_callback_t spot = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && twice.empty() && parsed.is_string() &&
            !seen.insert(parsed.get<std::string>()).second)
            twice = parsed.get<std::string>();
        return true;
    };
    const auto spotted = nlohmann::json::parse(text, spot, false);
    (void)spotted;
    if (!twice.empty()) {
        error = "tuning value '" + CleanForDisplay(twice, 60) + "' is given twice";
        return false;
    }
    return UseArenaTuning(*values, error);
}

bool UseArenaTuningFile(const std::string& path, std::string& error, bool* unreadable) {
    std::string why;
    ReadFailure failure = ReadFailure::None;
    const auto text = ReadBoundedText(path, kTuningLimits.maxBytes, &why, &failure);
    // Set before the early return, so the caller gets an answer on failure too. Values refused
    // further down do not alter it.
    if (unreadable) *unreadable = failure == ReadFailure::CannotRead;
    if (!text) {
        error = "cannot read the tuning file '" + DisplayPath(path) + "': " + why;
        return false;
    }
    if (UseArenaTuningText(*text, error)) return true;
    error = "the tuning file '" + DisplayPath(path) + "': " + error;
    return false;
}

// Null rather than an empty object, matching the state before any tuning was accepted. The
// per-slot tunings are not touched.
void ClearArenaTuning() { Accepted() = nullptr; }

bool IsRiderTuningKey(const std::string& key) {
    for (const char* k : {"botSpeed", "botDistanceTargeting", "botStrikeCycleMin", "botStrikeCycleMax", "botTarget", "botChaseRange"})
        if (key == k) return true;
    return false;
}

namespace {
// Indexed by slot number, with null for a slot that has no changes. An empty list means
// ApplySlotTunings does nothing.
std::vector<nlohmann::json>& Slots() {
    static std::vector<nlohmann::json> slots;
    return slots;
}
}  // namespace

bool UseSlotTunings(const std::vector<nlohmann::json>& slots, std::string& error) {
    // A copy, not a reference: the check below stores each slot it accepts in Accepted(), which
    // would overwrite the match's own tuning.
    const nlohmann::json kept = Accepted();
    for (const nlohmann::json& s : slots) {
        if (s.is_null()) continue;
        if (!s.is_object()) {
            error = "a slot's tuning must be a JSON object";
            return false;
        }
        for (const auto& [key, value] : s.items())
            if (!IsRiderTuningKey(key)) {
                error = "tuning value '" + CleanForDisplay(key, 60) + "' is the match's, not a rider's: every slot rides by the same";
                return false;
            }
        // Checked as a tuning of its own, with the ranges and the strike cycle's order.
        const bool good = UseArenaTuning(s, error);
        // Restored after each slot, before either way out, so the borrowed store never leaks into
        // the match.
        Accepted() = kept;
        if (!good) return false;
    }
    Slots() = slots;
    return true;
}

const std::vector<nlohmann::json>& SlotTunings() { return Slots(); }

void ApplySlotTunings(ArenaTuning& t, MatchRules& rules) {
    if (Slots().empty()) return;
    // One entry for the player and one per bot. All start from the match's shared habits, so a
    // slot without an object of its own still has an entry to ride by.
    rules.slotHabits.assign(t.bots.size() + 1, rules.HabitsOf(-1));
    // Slot k is bots[k - 1]: with 9 bots, slots 1 to 9 reach templates 0 to 8. Entries beyond the
    // last bot are ignored.
    for (std::size_t slot = 1; slot < Slots().size() && slot <= t.bots.size(); ++slot) {
        const nlohmann::json& s = Slots()[slot];
        if (!s.is_object()) continue;
        // The knobs write every bot at once, so they run on copies. If slot 3 sets botSpeed to 12,
        // all the bots in the copy get 12, but only bots[2] is taken back.
        ArenaTuning one = t;
        MatchRules mine = rules;
        mine.slotHabits.clear();
        for (const Knob& k : Knobs())
            if (auto it = s.find(k.key); it != s.end()) {
                if (k.apply) k.apply(one, it->get<double>());
                if (k.rule) k.rule(mine, it->get<double>());
            }
        t.bots[slot - 1] = one.bots[slot - 1];
        rules.slotHabits[slot] = mine.HabitsOf(-1);
    }
}

bool ArenaTuningKeyIsWhole(const std::string& key) {
    for (const Knob& k : Knobs())
        if (key == k.key) return k.whole;
    return false;
}

const nlohmann::json& ArenaTuningValues() { return Accepted(); }

void DealBreeds(ArenaTuning& t, std::uint64_t seed) {
    // A stream of its own from the seed, so the shared random source, and every other draw of
    // the match, stays where it was.
    std::uint64_t x = seed ^ 0xB7EEDD3A1C5F0E29ull;
    // This is the SplitMix64 generator. Unsigned arithmetic wraps by definition, so a seed gives
    // the same numbers on every platform.
    auto next = [&x] {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    // A Fisher-Yates shuffle from the end: with 9 bots the first draw picks among 0 to 8, the next
    // among 0 to 7. A template may swap with itself, and fewer than two bots draw nothing. The
    // deal depends on the list's length as well as the seed, so the roster must be settled first.
    for (std::size_t i = t.bots.size(); i > 1; --i) std::swap(t.bots[i - 1].breed, t.bots[next() % i].breed);
}

// Runs in the table's order, not the file's. The setters cast without checking, relying on the
// ranges tested at acceptance.
void ApplyArenaTuning(ArenaTuning& t) {
    if (!Accepted().is_object()) return;
    for (const Knob& k : Knobs())
        if (auto it = Accepted().find(k.key); it != Accepted().end() && k.apply) k.apply(t, it->get<double>());
}

// The same walk for the knobs that set rules; keys belonging to the build are passed over here, as
// rule keys are above.
void ApplyArenaTuningRules(MatchRules& rules) {
    if (!Accepted().is_object()) return;
    for (const Knob& k : Knobs())
        if (auto it = Accepted().find(k.key); it != Accepted().end() && k.rule) k.rule(rules, it->get<double>());
}

}  // namespace tiltyard::content
