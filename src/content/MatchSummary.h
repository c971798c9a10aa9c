#pragma once
#include <memory>
#include <cstdio>
#include <string>

#include "engine/Ref.h"
#include "engine/SceneAccount.h"

namespace tiltyard {
class Scores;
class MatchListening;
}

namespace tiltyard::content {

// The readable account of an arena match for `--headless --summary`: who rides, each
// knock-out as it is scored, the leaderboard every 30 match seconds and the winner.
class MatchSummary : public SceneNarrator {
public:
    static constexpr double kLeaderboardEvery = 30;

    explicit MatchSummary(std::FILE* out) : out_(out) {}
    ~MatchSummary() override;
    MatchSummary(const MatchSummary&) = delete;
    MatchSummary& operator=(const MatchSummary&) = delete;
    // After every frame: follows the scene's scoreboard and prints what came due.
    void AfterFrame() override;
    // At the end of the run: the final standings when no winner has been named.
    void Finish() override;

private:
    void Attach(Scores& board);
    void Line(const std::string& text);
    void PrintLeaderboard(const Scores& board, const char* heading);
    // The player's line: place, points, knock-outs, streak, time on the mount, lead.
    void PrintPlayer();

    std::FILE* out_;
    Ref<Scores> board_;
    // Told of the match's knock-outs as they are scored.
    std::unique_ptr<MatchListening> listening_;
    double nextLeaderboard_ = kLeaderboardEvery;
    bool winnerNamed_ = false;
};

}  // namespace tiltyard::content
