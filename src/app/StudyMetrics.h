#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tiltyard::app {

// The design questions a study answers, from its rows' own events: does the leader at each
// 10 s go on to win, how often a rider comes back from 50 points behind, how often the lead
// changes, what a knock-out is worth, how busy a minute is, and the player's slot on its own.
// Every rider's score over the match is rebuilt from the smashes and the knock-out log (a
// knock-out moves the points logged from the struck rider to the striker).
class DesignTally {
public:
    static constexpr double kLeaderEvery = 10;   // seconds between the leader samples
    static constexpr long kComebackPoints = 50;  // a comeback: won after trailing by this many

    void Add(const nlohmann::json& row);
    long Matches() const { return all_.matches; }
    // The lines the summary adds, under the mode's name when the study played one other than the
    // arena; empty without matches.
    std::string Lines(const std::string& mode = {}) const;
    // The same figures for metrics.json (the plots and sweeps read it).
    nlohmann::json Json(const std::string& mode = {}) const;

private:
    struct Share {
        long matches = 0, hits = 0;
    };
    struct Figures {
        long matches = 0;
        std::map<int, Share> leaderWins;  // by sample time in whole seconds
        long comebacks = 0;
        double leadChanges = 0;
        std::vector<double> leadChangeCounts;
        long knockOuts = 0, emptyKnockOuts = 0, smashes = 0;
        double knockOutPoints = 0, minutes = 0;
        std::map<long, long> slotWins;
        std::size_t riders = 0;
    };
    static void AddTo(Figures& f, const nlohmann::json& row);
    static std::string LinesOf(const Figures& f, const std::string& indent);
    static nlohmann::json JsonOf(const Figures& f);

    Figures all_;
    std::map<std::string, Figures> byMode_;
};

// A two-sided p value of `hits` of `n` against a share `fair` (normal approximation with a
// continuity correction; 1 for no matches).
double ShareTestP(long hits, long n, double fair);

}  // namespace tiltyard::app
