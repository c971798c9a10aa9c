/*
 * Turns finished matches into lasting records and moves those records to and from a JSON document.
 * CountMatch and KeepDailyResult change a PlayerRecords in memory; the store functions at the end
 * load and save it. Reading goes through RecordsMisfit, which checks each field and then whether
 * the fields agree with each other, and a document that fails reads as fresh records. The
 * experience formula and the ceilings in AcrossFields depend on each other: if a match can give
 * more, the ceilings must rise too, or honest records will be refused.
 */
#include "hud/PlayerRecords.h"

#include <algorithm>
#include <climits>

#include "engine/DataStore.h"
#include "engine/Texts.h"
#include "hud/DailyGoals.h"
#include "hud/PlayerLooks.h"

namespace tiltyard {
namespace {
struct IntField {
    const char* key;
    int PlayerRecords::*field;
};
// Checking, reading and writing all walk this table, so a whole-number field added here is covered
// by all three. The keys are the stored names: renaming one makes the old value read as missing.
constexpr IntField kIntFields[] = {
    {"matches", &PlayerRecords::matches},     {"wins", &PlayerRecords::wins},
    {"topThree", &PlayerRecords::topThree},   {"bestScore", &PlayerRecords::bestScore},
    {"bestRank", &PlayerRecords::bestRank},   {"knockOuts", &PlayerRecords::knockOuts},
    {"bestStreak", &PlayerRecords::bestStreak}, {"xp", &PlayerRecords::xp},
    {"coat", &PlayerRecords::coat},           {"lance", &PlayerRecords::lance},
    {"pennant", &PlayerRecords::pennant},     {"dailyRank", &PlayerRecords::dailyRank},
    {"dailyPoints", &PlayerRecords::dailyPoints}, {"dailyStreak", &PlayerRecords::dailyStreak},
    {"goal0", &PlayerRecords::goal0},         {"goal1", &PlayerRecords::goal1},
    {"goal2", &PlayerRecords::goal2},
};

std::string Quoted(const char* key, const char* why) {
    std::string text = "\"";
    text += key;
    text += "\" ";
    text += why;
    return text;
}

// The fields of a document whose fields each hold to their type and range.
PlayerRecords ReadFields(const nlohmann::json& document) {
    // A missing key leaves the field at its default, so a document without the newer fields still
    // reads. The get calls rely on RecordsMisfit having checked the types, since the JSON library
    // throws on a mismatch such as a string read as an int.
    PlayerRecords r;
    for (const IntField& f : kIntFields)
        if (const auto it = document.find(f.key); it != document.end()) r.*f.field = it->get<int>();
    if (const auto it = document.find("playTime"); it != document.end()) r.playTime = it->get<double>();
    if (const auto it = document.find("dailyDate"); it != document.end()) r.dailyDate = it->get<std::string>();
    if (const auto it = document.find("dailyLast"); it != document.end()) r.dailyLast = it->get<std::string>();
    if (const auto it = document.find("goalsDate"); it != document.end()) r.goalsDate = it->get<std::string>();
    return r;
}

// An index past the table counts as unlocked, because UsableLook draws it as the first look; only
// a listed look above the level is refused.
bool Unlocked(std::span<const LookChoice> looks, int index, int level) {
    return index < 0 || index >= static_cast<int>(looks.size()) || looks[static_cast<std::size_t>(index)].level <= level;
}

// What counting matches can make, and nothing else: a hand-edited level 1000 or 999999th place
// is not the player's.
std::string AcrossFields(const PlayerRecords& r) {
    if (r.wins > r.matches || r.topThree > r.matches) return "more wins or top-three places than matches";
    if (r.bestRank > kMostRiders || r.dailyRank > kMostRiders) return "a place past the riders of a match";
    if (r.matches == 0 && r.bestRank != 0) return "a best place without a match";
    // A rider's points are what was smashed (knock-outs only move them), so no match gives more
    // than every prop and chest at the tuning's highest counts and points. Knock-outs are scored
    // in the physics step's contacts, each rider struck at most once a step, and a match that
    // revives riders ends on its clock (at most an hour by the tuning, with a minute to spare).
    constexpr long long kMostPointsAMatch = 400 * 100 + 4 * 1000;
    // 3660 seconds at 0.02 a step are 183000 steps, times 99 other riders: about 18.1 million. It
    // is a long long so that the products with the match count below do not overflow an int.
    constexpr long long kMostKnockOutsAMatch = static_cast<long long>((3600 + 60) / 0.02) * (kMostRiders - 1);
    // Without a match the ceiling is 0, so any best score or streak above 0 is refused.
    const long long bestCeiling = r.matches > 0 ? 1 : 0;
    if (r.bestScore > bestCeiling * kMostPointsAMatch) return "a best score no match can give";
    if (r.bestStreak > bestCeiling * kMostKnockOutsAMatch) return "a best streak no match can give";
    // A total at INT_MAX may have been stopped there by AddCapped, so it is not held to the
    // ceiling.
    if (r.knockOuts < INT_MAX && r.knockOuts > r.matches * kMostKnockOutsAMatch) return "more knock-outs than its matches give";
    // At most what MatchExperience gives each match: every rider behind, the best score, and
    // the knock-outs all counted, and each match meeting all three of the day's goals.
    const long long m = r.matches;
    // Each match can give 10 + 495 + 75 = 580 before knock-outs and points. One match with 2
    // knock-outs and a best score of 120 allows 580 + 10 + 12 = 602.
    const long long most = m * (10 + 5 * (kMostRiders - 1) + kGoalsADay * kGoalExperience) + 5LL * r.knockOuts + m * (r.bestScore / 10);
    if (r.xp < INT_MAX && r.xp > most) return "more experience than its matches give";
    // The level is not stored but worked out from the experience, which is why the looks are
    // checked after it.
    const int level = LevelFor(r.xp).level;
    if (!Unlocked(kCoats, r.coat, level) || !Unlocked(kLanceColours, r.lance, level) || !Unlocked(kPennants, r.pennant, level))
        return "a look its level has not unlocked";
    return {};
}

// The sum is made in long long, so it stops at INT_MAX instead of overflowing.
int AddCapped(int a, int b) { return static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(a) + b)); }
}  // namespace

// With scores 30, 50, 30 and player 0, one rider is above and one level: rank 2, tied 1. A slot
// outside the list gives rank 0, which PlaceCounts refuses.
BoardPlace PlaceOf(const std::vector<int>& scores, std::size_t player) {
    return PlaceOf(scores.size(), player, [&](std::size_t i, std::size_t j) { return scores[i] > scores[j]; });
}

// Of 10 riders, a player ranked 3 with 1 tied has 10 - 3 - 1 = 6 behind.
int RidersBehind(const MatchFigures& match) { return std::max(0, match.riders - match.rank - std::max(0, match.tied)); }

// A player on 0 points who shares the place with nobody still has a place that counts.
bool PlaceCounts(const MatchFigures& match) { return match.rank > 0 && !(match.points <= 0 && match.tied > 0); }

std::string PlaceText(const MatchFigures& match) {
    std::string text = match.tied > 0 ? "=" : "";
    text += Ordinal(match.rank);
    return text;
}

// The 10 for riding comes from the struct's default. Third of 10 with no tie, 2 knock-outs and 45
// points gives 10 + 35 + 10 + 4 = 59; the division drops the odd 5 points.
Experience ExperienceOf(const MatchFigures& match) {
    Experience e;
    e.place = 5 * RidersBehind(match);
    e.knockOuts = 5 * std::max(0, match.knockOuts);
    e.points = std::max(0, match.points) / 10;
    return e;
}

int MatchExperience(const MatchFigures& match) { return ExperienceOf(match).Total(); }

LevelProgress LevelFor(int xp) {
    // For 120 experience the loop passes 50 and stops before 200: level 2, 70 into it, 150 needed.
    // Levels end at 1000, which keeps the products within an int; there `into` can grow past
    // `needed`.
    xp = std::max(0, xp);
    LevelProgress p;
    while (p.level < 1000 && xp >= 50 * p.level * p.level) ++p.level;
    const int from = 50 * (p.level - 1) * (p.level - 1);
    p.into = xp - from;
    p.needed = 50 * (2 * p.level - 1);
    return p;
}

std::string RecordsMisfit(const nlohmann::json& document) {
    if (!document.is_object()) return "not an object";
    for (const IntField& f : kIntFields) {
        const auto it = document.find(f.key);
        if (it == document.end()) continue;
        if (!it->is_number_integer()) return Quoted(f.key, "is not a whole number");
        // The JSON library keeps parsed non-negative numbers as unsigned, so each kind is compared
        // in its own type before anything is narrowed to int.
        if (it->is_number_unsigned() ? it->get<unsigned long long>() > INT_MAX
                                     : it->get<long long>() < 0 || it->get<long long>() > INT_MAX)
            return Quoted(f.key, "is outside 0 to 2147483647");
    }
    if (const auto it = document.find("playTime"); it != document.end())
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1e12) return Quoted("playTime", "is not a number of seconds");
    // Only the type and a length of at most ten characters are checked; the text is not parsed as
    // a date here.
    for (const char* key : {"dailyDate", "dailyLast", "goalsDate"})
        if (const auto it = document.find(key); it != document.end())
            if (!it->is_string() || it->get<std::string>().size() > 10) return Quoted(key, "is not a date");
    // Comes last, since reading the fields needs their types and ranges settled. 5 matches with 6
    // wins pass every check above and are refused here.
    return AcrossFields(ReadFields(document));
}

PlayerRecords ReadRecords(const nlohmann::json& document) {
    // One misfit discards the whole document rather than the one field, because the fields are
    // only believable together.
    if (!RecordsMisfit(document).empty()) return {};
    return ReadFields(document);
}

nlohmann::json WriteRecords(nlohmann::json document, const PlayerRecords& records) {
    // Anything that is not an object, such as null, is replaced, since keys can only be set on an
    // object.
    if (!document.is_object()) document = nlohmann::json::object();
    for (const IntField& f : kIntFields) document[f.key] = records.*f.field;
    document["playTime"] = records.playTime;
    document["dailyDate"] = records.dailyDate;
    document["dailyLast"] = records.dailyLast;
    document["goalsDate"] = records.goalsDate;
    return document;
}

std::vector<std::string> CountMatch(PlayerRecords& r, const MatchFigures& match) {
    std::vector<std::string> beaten;
    // Taken before the count goes up, and the bests are compared before they are raised below; in
    // the other order no best would ever be reported as beaten.
    const bool first = r.matches == 0;
    const bool placed = PlaceCounts(match);
    if (!first && match.points > r.bestScore) beaten.emplace_back("score");
    // A best rank of 0 after the first match means no earlier place counted, so the first one that
    // does is reported as a best.
    if (!first && placed && (r.bestRank == 0 || match.rank < r.bestRank)) beaten.emplace_back("rank");
    if (!first && match.longestStreak > r.bestStreak) beaten.emplace_back("streak");
    r.matches = AddCapped(r.matches, 1);
    if (placed && match.rank == 1) r.wins = AddCapped(r.wins, 1);
    if (placed && match.rank <= 3) r.topThree = AddCapped(r.topThree, 1);
    r.bestScore = std::max(r.bestScore, match.points);
    if (placed && (r.bestRank == 0 || match.rank < r.bestRank)) r.bestRank = match.rank;
    r.knockOuts = AddCapped(r.knockOuts, std::max(0, match.knockOuts));
    r.bestStreak = std::max(r.bestStreak, match.longestStreak);
    r.playTime += std::max(0.0, match.seconds);
    r.xp = AddCapped(r.xp, MatchExperience(match));
    return beaten;
}

bool KeepDailyResult(PlayerRecords& r, const std::string& date, const MatchFigures& match) {
    // A shared place on 0 points drops to the end of its group: rank 4 with 2 tied stands as 6.
    const int rank = PlaceCounts(match) ? match.rank : match.rank + std::max(0, match.tied);
    // A new date replaces the kept result even with a worse one. On the same date an equal rank
    // and equal points keep the old result.
    const bool better = r.dailyDate != date || r.dailyRank == 0 || rank < r.dailyRank ||
                        (rank == r.dailyRank && match.points > r.dailyPoints);
    if (!better) return false;
    r.dailyDate = date;
    r.dailyRank = rank;
    r.dailyPoints = match.points;
    return true;
}

std::string Ordinal(int n) { return FormatOrdinal(n); }

PlayerRecords StoredRecords() { return ReadRecords(GameRecords().Document()); }
void StoreRecords(const PlayerRecords& records) { GameRecords().Store(WriteRecords(GameRecords().Document(), records)); }

PlayerRecords UpdateStoredRecords(const std::function<void(PlayerRecords&)>& change) {
    PlayerRecords after;
    GameRecords().Update([&](nlohmann::json& document) {
        // The change works on what the store holds at this moment, not on a copy read earlier. If
        // that document does not fit, the change starts from fresh records, while WriteRecords
        // still keeps the document's unknown keys.
        after = ReadRecords(document);
        change(after);
        document = WriteRecords(std::move(document), after);
    });
    return after;
}

}  // namespace tiltyard
