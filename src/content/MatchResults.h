#pragma once
#include <memory>
#include <vector>

#include "engine/Ref.h"
#include "engine/SceneAccount.h"

namespace tiltyard {
class Scores;
class MatchListening;
}

namespace tiltyard::content {

// The results of one arena match for the balance lab, by roster slot: who won (by the win
// pop-up's rule), every rider's final score, knock-outs made and suffered, the longest run of
// knock-outs in one life, seconds alive; the match's knock-outs with their times and the props
// standing every kPropsEvery seconds.
class MatchResults : public SceneResults {
public:
    static constexpr double kPropsEvery = 5;

    MatchResults() = default;
    ~MatchResults() override;
    MatchResults(const MatchResults&) = delete;
    MatchResults& operator=(const MatchResults&) = delete;

    void AfterFrame() override;
    bool Finished() const override { return finished_; }
    nlohmann::json Results() const override;

private:
    struct Slot {
        int knockOuts = 0, knockedOut = 0, streak = 0, longestStreak = 0;
        double timeAlive = 0;
    };
    struct KnockOut {
        double time;
        int striker, struck, points;
    };
    void Attach(Scores& board);
    Slot& At(int slot);

    Ref<Scores> board_;
    // Told of the match's knock-outs as they are scored.
    std::unique_ptr<MatchListening> listening_;
    std::vector<Slot> slots_;
    std::vector<KnockOut> knockOuts_;
    std::vector<int> propsStanding_;
    double nextPropsSample_ = 0;
    int propsAtStart_ = 0;
    bool finished_ = false;
    nlohmann::json final_;
};

}  // namespace tiltyard::content
