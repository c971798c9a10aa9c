/*
 * Keeps running totals for one player slot as knock-outs and frames are fed in, and copies them
 * out on request without resetting them.
 */
#include "hud/ResultsTracker.h"

#include <algorithm>

namespace tiltyard {

void ResultsTracker::KnockOut(int strikerSlot, int struckSlot) {
    if (strikerSlot == player_) {
        ++knockOuts_;
        // The streak grows before the comparison, so a first knock-out already counts as 1.
        longestStreak_ = std::max(longestStreak_, ++streak_);
    }
    if (struckSlot == player_) streak_ = 0;
}

void ResultsTracker::Frame(double dt, bool playerOnMount, int playerScore, int bestOtherScore) {
    seconds_ += dt;
    if (playerOnMount) timeAlive_ += dt;
    // Stays 0 for a player who only ever trails.
    largestLead_ = std::max(largestLead_, playerScore - bestOtherScore);
}

MatchFigures ResultsTracker::Figures(int rank, int riders, int points) const {
    MatchFigures f;
    f.rank = rank;
    f.riders = riders;
    f.points = points;
    f.knockOuts = knockOuts_;
    f.smashes = smashes_;
    f.longestStreak = longestStreak_;
    f.timeAlive = timeAlive_;
    f.largestLead = largestLead_;
    f.seconds = seconds_;
    return f;
}

}  // namespace tiltyard
