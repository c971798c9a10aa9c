/*
 * Answers a study's design questions by rebuilding each match's scores from its row. A row is
 * folded into the totals and, when it names a mode, into that mode's figures too. Folding merges
 * smashes and knock-outs into one timeline and walks it once to sample the leader, count lead
 * changes and spot comebacks. Only raw counts and sums are stored; the text and the JSON both
 * derive their shares and rates from them, so rows may arrive in any order.
 */
#include "app/StudyMetrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "app/Simulate.h"

namespace tiltyard::app {
namespace {

std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}
std::string Percent(double share) { return Fixed(100 * share, 1); }

// Takes the list by value, because sorting would otherwise reorder the caller's counts. An even
// count averages the two middle values: {10, 1, 4, 3} gives 3.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One score change: a smash adds points to a slot; a knock-out empties `struck` and gives
// `slot` the points. Smashes before knock-outs of the same moment, as the frame's order has it.
struct Change {
    double time;
    int order;  // 0 smash, 1 knock-out
    // A smash strikes nobody and holds -1 in `struck`; only a knock-out reads that field.
    long slot, struck, points;
};

// The sole leader (-1: a tie at the top, or nobody above 0).
long SoleLeader(const std::map<long, long>& scores) {
    // Starting from 0 leaves riders without points out, so a board of zeros has no leader. A
    // higher score clears an earlier tie: 30, 30, 50 gives the third rider, while 50, 50, 30 gives
    // -1.
    long leader = -1, best = 0;
    bool tie = false;
    for (const auto& [slot, score] : scores) {
        if (score > best) {
            best = score;
            leader = slot;
            tie = false;
        } else if (score == best && best > 0) {
            tie = true;
        }
    }
    return tie ? -1 : leader;
}
}  // namespace

// Measures how many standard deviations the hits lie from the expected count, less half a hit for
// the correction. For 30 hits of 100 at a fair 0.25, 25 are expected with a deviation of about
// 4.33; the distance 4.5 makes p about 0.30. A fair share of 0 or 1 has no spread to divide by, so
// it returns 1.
double ShareTestP(long hits, long n, double fair) {
    if (n <= 0 || fair <= 0 || fair >= 1) return 1;
    const double expected = fair * static_cast<double>(n);
    const double sd = std::sqrt(expected * (1 - fair));
    const double distance = std::max(0.0, std::fabs(static_cast<double>(hits) - expected) - 0.5);
    return std::min(1.0, std::erfc(distance / sd / std::sqrt(2.0)));
}

// The row must be an object with fields of the right type: value() gives its default for an absent
// key but throws when a present one cannot be converted.
void DesignTally::AddTo(Figures& f, const nlohmann::json& row) {
    const auto riders = row.value("riders", nlohmann::json::array());
    const auto winner = row.value("winner", nlohmann::json::object());
    const long winnerSlot = winner.is_object() ? winner.value("slot", -1L) : -1L;
    const double seconds = row.value("seconds", 0.0);
    std::map<long, long> scores;
    for (const auto& r : riders)
        if (r.is_object()) {
            scores[r.value("slot", -1L)] = 0;
            // Adding 0 creates the entry, so a rider who never wins is still listed, with no wins.
            f.slotWins[r.value("slot", -1L)] += 0;
        }
    // The fair share comes from the largest field seen: one match of 8 riders among matches of 4
    // makes it 1/8 for the whole set.
    f.riders = std::max(f.riders, scores.size());
    ++f.matches;
    ++f.slotWins[winnerSlot];
    f.minutes += seconds / 60;

    // Slots and points are whole numbers; a fraction (or a number past a long) is no entry.
    std::vector<Change> changes;
    if (auto it = row.find("smashes"); it != row.end() && it->is_array())
        for (const auto& s : *it)
            if (s.is_array() && s.size() >= 3 && s[0].is_number() && s[1].is_number_integer() && s[2].is_number_integer()) {
                changes.push_back({s[0].get<double>(), 0, s[1].get<long>(), -1, s[2].get<long>()});
                ++f.smashes;
            }
    if (auto it = row.find("knockOutLog"); it != row.end() && it->is_array())
        for (const auto& k : *it)
            if (k.is_array() && k.size() >= 4 && k[0].is_number() && k[1].is_number_integer() && k[2].is_number_integer() && k[3].is_number_integer()) {
                const long points = k[3].get<long>();
                changes.push_back({k[0].get<double>(), 1, k[1].get<long>(), k[2].get<long>(), points});
                ++f.knockOuts;
                f.knockOutPoints += static_cast<double>(points);
                if (points == 0) ++f.emptyKnockOuts;
            }
    // A knock-out may take points its victim smashed at the same moment. With a smash of 5 for
    // slot 2 and a knock-out of slot 2 for 5, both at 12.0 s, the other order would hold slot 2 at
    // 0 and then leave it with 5.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return std::tie(a.time, a.order) < std::tie(b.time, b.order); });

    long leader = -1, changesOfLead = 0;
    bool cameBack = false;
    int nextSample = static_cast<int>(kLeaderEvery);
    // Samples the leader at each multiple of 10 s up to `time`, within the match: 95 s gives
    // samples at 10 to 90. nextSample carries over between calls, so no moment is sampled twice.
    // Moments without a sole leader are left out, so the shares are of matches that had one then.
    auto sampleUpTo = [&](double time) {
        while (nextSample <= time && nextSample <= seconds) {
            const long now = SoleLeader(scores);
            if (now >= 0) {
                Share& s = f.leaderWins[nextSample];
                ++s.matches;
                if (now == winnerSlot) ++s.hits;
            }
            nextSample += static_cast<int>(kLeaderEvery);
        }
    };
    for (const Change& c : changes) {
        // Samples due before this change must not see it. The small step back puts a change at
        // exactly 10.0 s ahead of the sample at 10, which then includes it.
        sampleUpTo(c.time - 1e-9);
        // The struck loses what the striker takes (all of it in the arena, a share in a mode
        // where the struck keeps the rest).
        if (c.order == 1) scores[c.struck] = std::max(0L, scores[c.struck] - c.points);
        scores[c.slot] += c.points;
        const long now = SoleLeader(scores);
        // The first leader is no change, and a tie keeps the last leader in mind: A, tie, A counts
        // nothing, while A, tie, B counts one.
        if (now >= 0 && now != leader) {
            if (leader >= 0) ++changesOfLead;
            leader = now;
        }
        long best = 0;
        for (const auto& [slot, score] : scores) best = std::max(best, score);
        if (best - scores[winnerSlot] >= kComebackPoints) cameBack = true;
    }
    // Takes the samples left after the last change; without this a match decided early would lose
    // its later ones.
    sampleUpTo(seconds);
    if (cameBack) ++f.comebacks;
    f.leadChanges += static_cast<double>(changesOfLead);
    f.leadChangeCounts.push_back(static_cast<double>(changesOfLead));
}

void DesignTally::Add(const nlohmann::json& row) {
    AddTo(all_, row);
    if (auto it = row.find("mode"); it != row.end() && it->is_string()) AddTo(byMode_[it->get<std::string>()], row);
}

std::string DesignTally::LinesOf(const Figures& f, const std::string& indent) {
    if (f.matches == 0) return {};
    const double n = static_cast<double>(f.matches);
    const double fair = f.riders > 0 ? 1.0 / static_cast<double>(f.riders) : 0;
    char line[256];
    std::string out = indent + "Does the leader win? Matches won by the one leader at each time (fair share " + Percent(fair) + " %)\n";
    out += indent + "   time  matches  leader won   95 % interval\n";
    for (const auto& [time, s] : f.leaderWins) {
        double lo, hi;
        WinShareInterval(s.hits, s.matches, lo, hi);
        std::snprintf(line, sizeof line, "  %5d s  %7ld  %8s %%   %s-%s %%\n", time, s.matches,
                      Percent(s.matches ? static_cast<double>(s.hits) / static_cast<double>(s.matches) : 0).c_str(), Percent(lo).c_str(),
                      Percent(hi).c_str());
        out += indent + line;
    }
    // Relies on 60 being a multiple of kLeaderEvery; with a spacing of 7 s there would be no such
    // sample and this line would vanish.
    if (auto it = f.leaderWins.find(60); it != f.leaderWins.end() && it->second.matches > 0) {
        double lo, hi;
        WinShareInterval(it->second.hits, it->second.matches, lo, hi);
        out += indent + "Does the leader at 60 s win? " +
               Percent(static_cast<double>(it->second.hits) / static_cast<double>(it->second.matches)) + " % of the " +
               std::to_string(it->second.matches) + " matches with one leader then (95 % interval " + Percent(lo) + "-" + Percent(hi) +
               " %; a fair share is " + Percent(fair) + " %)\n";
    }
    out += indent + "Comebacks: " + Percent(static_cast<double>(f.comebacks) / n) + " % of matches won by a rider who trailed by " +
           std::to_string(kComebackPoints) + " points or more\n";
    out += indent + "Lead changes per match: mean " + Fixed(f.leadChanges / n, 1) + ", median " + Fixed(Median(f.leadChangeCounts), 1) + "\n";
    if (f.knockOuts > 0)
        out += indent + "A knock-out moves " + Fixed(f.knockOutPoints / static_cast<double>(f.knockOuts), 1) + " points on average; " +
               Percent(static_cast<double>(f.emptyKnockOuts) / static_cast<double>(f.knockOuts)) + " % take nothing\n";
    // Total events over total minutes, so long matches weigh more: 10 smashes in 1 minute and 10
    // in 4 give 4.0, not 6.3.
    if (f.minutes > 0)
        out += indent + "Per minute: " + Fixed(static_cast<double>(f.knockOuts) / f.minutes, 1) + " knock-outs, " +
               Fixed(static_cast<double>(f.smashes) / f.minutes, 1) + " smashes\n";
    const long playerWins = f.slotWins.count(0) ? f.slotWins.at(0) : 0;
    double lo, hi;
    WinShareInterval(playerWins, f.matches, lo, hi);
    out += indent + "The player's slot (0): " + Percent(static_cast<double>(playerWins) / n) + " % of wins (95 % interval " + Percent(lo) + "-" +
           Percent(hi) + " %) against a fair " + Percent(fair) + " % (p = " + Fixed(ShareTestP(playerWins, f.matches, fair), 3) + ")\n";
    return out;
}

std::string DesignTally::Lines(const std::string& mode) const {
    const bool named = !mode.empty() && mode != "Arena";
    std::string out = named ? "Mode \"" + mode + "\" (" + std::to_string(all_.matches) + " matches)\n" + LinesOf(all_, "  ") : LinesOf(all_, "");
    for (const auto& [mode, f] : byMode_) {
        // Rows without a mode count in the totals alone, so both tests are needed: if 80 of 100
        // rows name the same mode, its figures differ from the totals and still get a section.
        if (byMode_.size() == 1 && f.matches == all_.matches) break;  // one mode: the lines above are its own
        out += "Mode \"" + mode + "\" (" + std::to_string(f.matches) + " matches)\n" + LinesOf(f, "  ");
    }
    return out;
}

nlohmann::json DesignTally::JsonOf(const Figures& f) {
    nlohmann::json j;
    // At least 1, so a tally without matches gives shares of 0 where the text gives nothing at
    // all.
    const double n = std::max(1.0, static_cast<double>(f.matches));
    j["matches"] = f.matches;
    j["riders"] = f.riders;
    j["fairShare"] = f.riders > 0 ? 1.0 / static_cast<double>(f.riders) : 0.0;
    j["leaderWins"] = nlohmann::json::array();
    for (const auto& [time, s] : f.leaderWins) {
        double lo, hi;
        WinShareInterval(s.hits, s.matches, lo, hi);
        j["leaderWins"].push_back({{"time", time}, {"matches", s.matches}, {"won", s.hits},
                                   {"share", s.matches ? static_cast<double>(s.hits) / static_cast<double>(s.matches) : 0.0},
                                   {"low", lo}, {"high", hi}});
    }
    double lo, hi;
    WinShareInterval(f.comebacks, f.matches, lo, hi);
    j["comebacks"] = {{"points", kComebackPoints}, {"matches", f.comebacks}, {"share", static_cast<double>(f.comebacks) / n},
                      {"low", lo}, {"high", hi}};
    j["leadChangesPerMatch"] = f.leadChanges / n;
    j["knockOuts"] = {{"count", f.knockOuts},
                      {"meanPoints", f.knockOuts ? f.knockOutPoints / static_cast<double>(f.knockOuts) : 0.0},
                      {"emptyShare", f.knockOuts ? static_cast<double>(f.emptyKnockOuts) / static_cast<double>(f.knockOuts) : 0.0},
                      {"perMinute", f.minutes > 0 ? static_cast<double>(f.knockOuts) / f.minutes : 0.0}};
    j["smashesPerMinute"] = f.minutes > 0 ? static_cast<double>(f.smashes) / f.minutes : 0.0;
    j["slotWins"] = nlohmann::json::array();
    for (const auto& [slot, wins] : f.slotWins) {
        WinShareInterval(wins, f.matches, lo, hi);
        j["slotWins"].push_back({{"slot", slot}, {"wins", wins}, {"share", static_cast<double>(wins) / n}, {"low", lo}, {"high", hi}});
    }
    const long playerWins = f.slotWins.count(0) ? f.slotWins.at(0) : 0;
    WinShareInterval(playerWins, f.matches, lo, hi);
    j["playerSlot"] = {{"slot", 0}, {"wins", playerWins}, {"share", static_cast<double>(playerWins) / n}, {"low", lo}, {"high", hi},
                       {"p", ShareTestP(playerWins, f.matches, f.riders > 0 ? 1.0 / static_cast<double>(f.riders) : 0.0)}};
    return j;
}

nlohmann::json DesignTally::Json(const std::string& mode) const {
    nlohmann::json j = JsonOf(all_);
    j["mode"] = mode.empty() ? "Arena" : mode;
    j["byMode"] = nlohmann::json::object();
    // A lone mode is listed here too, though the text skips it as a repeat.
    for (const auto& [mode, f] : byMode_) j["byMode"][mode] = JsonOf(f);
    return j;
}

}  // namespace tiltyard::app
