#pragma once
#include "hud/PlayerRecords.h"

namespace tiltyard {

// Follows one match for the player's results. Fed from outside, so it holds no reference to the
// match: a knock-out as it is scored, and once a frame the player's state.
class ResultsTracker {
public:
    explicit ResultsTracker(int playerSlot = 0) : player_(playerSlot) {}
    void KnockOut(int strikerSlot, int struckSlot);
    void Smashed(int slot) { smashes_ += slot == player_; }
    // After a frame of `dt` seconds: whether the player rides, the player's score and the
    // highest score among the others.
    void Frame(double dt, bool playerOnMount, int playerScore, int bestOtherScore);
    // The figures at the end, with the player's place and points on the final leaderboard.
    MatchFigures Figures(int rank, int riders, int points) const;

private:
    int player_;
    int smashes_ = 0, knockOuts_ = 0, streak_ = 0, longestStreak_ = 0, largestLead_ = 0;
    double timeAlive_ = 0, seconds_ = 0;
};

}  // namespace tiltyard
