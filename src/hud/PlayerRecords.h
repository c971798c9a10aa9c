#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tiltyard {

// What one arena match gave the player, read off the match at its end.
struct MatchFigures {
    int rank = 0;    // place on the final leaderboard, from 1: one more than the riders with more points
    int tied = 0;    // other riders on the player's points, sharing that place
    int riders = 0;  // riders on that leaderboard
    int points = 0;
    int knockOuts = 0;
    int smashes = 0;        // props and chests the player's mount smashed
    int longestStreak = 0;  // knock-outs in one life
    double timeAlive = 0;   // seconds on the mount
    int largestLead = 0;    // most points ahead of the next rider; 0 if never ahead
    double seconds = 0;     // length of the match
    std::string mode = "Arena";  // the match's mode by name
};

// The player's records across launches, kept in the records store (records.json).
struct PlayerRecords {
    int matches = 0, wins = 0, topThree = 0;
    int bestScore = 0, bestRank = 0;  // bestRank 0: no match yet
    int knockOuts = 0, bestStreak = 0;
    double playTime = 0;  // seconds of arena matches
    int xp = 0;
    // The chosen looks (indices into the looks tables).
    int coat = 0, lance = 0, pennant = 0;
    // The daily challenge: the day of the best result kept, and that result.
    std::string dailyDate;
    int dailyRank = 0, dailyPoints = 0;
    // Days in a row with a daily match, up to the last one played.
    int dailyStreak = 0;
    std::string dailyLast;
    // The day's three goals: the day and the best progress toward each.
    std::string goalsDate;
    int goal0 = 0, goal1 = 0, goal2 = 0;
};

// The player's place among riders' scores (slot `player` of `scores`): riders level on points
// share a place, so the rank is one more than the riders with more points.
struct BoardPlace {
    int rank = 0, tied = 0;
};
BoardPlace PlaceOf(const std::vector<int>& scores, std::size_t player);
// The same by the board's own order: `above(i, j)` when rider i places above rider j.
template <class Above>
BoardPlace PlaceOf(std::size_t riders, std::size_t player, Above above) {
    BoardPlace p;
    if (player >= riders) return p;
    p.rank = 1;
    for (std::size_t i = 0; i < riders; ++i) {
        if (i == player) continue;
        if (above(i, player)) ++p.rank;
        else if (!above(player, i)) ++p.tied;
    }
    return p;
}

// Riders with fewer points than the player.
int RidersBehind(const MatchFigures& match);
// A place shared with riders on 0 points is no place at all: nobody earned it, so it counts for
// no win, top three or best rank.
bool PlaceCounts(const MatchFigures& match);
// "2nd", or "=2nd" for a shared place.
std::string PlaceText(const MatchFigures& match);

// Experience for one match: 10 for riding it, 5 for each rider finished ahead of (riders on the
// same points are not behind), 5 a knock-out and a point for every 10 points held at the end.
struct Experience {
    int riding = 10, place = 0, knockOuts = 0, points = 0;
    int Total() const { return riding + place + knockOuts + points; }
};
Experience ExperienceOf(const MatchFigures& match);
int MatchExperience(const MatchFigures& match);

// Level L is reached at 50 x (L - 1)^2 experience: 50 for level 2, 200 for 3, 450 for 4.
struct LevelProgress {
    int level = 1;
    int into = 0;    // experience past this level's threshold
    int needed = 0;  // experience between this level and the next
};
LevelProgress LevelFor(int xp);

// Why a stored document cannot be records the game wrote (a known key of the wrong type or
// out of range); empty when it can.
std::string RecordsMisfit(const nlohmann::json& document);
PlayerRecords ReadRecords(const nlohmann::json& document);
// The document with the records written over it; keys the game does not know stay.
nlohmann::json WriteRecords(nlohmann::json document, const PlayerRecords& records);

// Counts a match into the records; returns the names of the personal bests it beat ("score",
// "rank", "streak"). The first match sets the records without beating any.
std::vector<std::string> CountMatch(PlayerRecords& records, const MatchFigures& match);

// A daily match's result kept when it is the day's first or beats the kept one (rank first,
// then points; a place that does not count stands as the last of the places it shares). True
// when it was kept.
bool KeepDailyResult(PlayerRecords& records, const std::string& date, const MatchFigures& match);

// "1st", "2nd", "3rd", "4th", "11th", "21st".
std::string Ordinal(int n);

// The records store of this launch, read and written as records.
PlayerRecords StoredRecords();
void StoreRecords(const PlayerRecords& records);
// Applies `change` to the records as they are stored now, under the store's lock, and stores
// them: another instance's matches since this launch read them stay counted. The records after.
PlayerRecords UpdateStoredRecords(const std::function<void(PlayerRecords&)>& change);

// The most riders a match's leaderboard holds, for what stored places may say.
inline constexpr int kMostRiders = 100;

}  // namespace tiltyard
