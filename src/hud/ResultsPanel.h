#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arena/Match.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/ui/TextLabel.h"
#include "hud/PlayerRecords.h"
#include "hud/ResultsTracker.h"

namespace tiltyard {

class EnemyMain;

// The player's results beside the win pop-up: follows the match, and when the winner is named
// counts the match into the records once and fills the panel's lines. Hears the knock-outs
// from the match's events; reads the match only.
class ResultsPanel : public Cloneable<ResultsPanel, Behaviour>, public Singleton<ResultsPanel> {
public:
    // The panel's lines: place, points and knock-outs, streak and lead, time on the mount,
    // level, new bests, the daily challenge's share text; then the story: experience gained,
    // a level reached with what it unlocked, the most points taken and lost.
    std::vector<Ref<TextLabel>> lines;

    void OnCreate() override;
    void FixedUpdate() override;
    void Update() override;

    // The player's figures: final once the match is decided, else so far; none without a
    // player (a bots-only run).
    std::optional<MatchFigures> Figures() const;
    bool Finished() const { return finished_; }
    const std::vector<std::string>& NewBests() const { return newBests_; }
    const std::string& Share() const { return share_; }
    LevelProgress Level() const { return level_; }
    int ExperienceGained() const { return gained_; }
    // Levels reached by this match (none, or from the one before to the one now).
    int LevelBefore() const { return levelBefore_; }
    const std::vector<std::string>& Unlocked() const { return unlocked_; }
    // The match's decisive moments for the player, as the panel tells them.
    const std::vector<std::string>& Moments() const { return moments_; }
    // The day's goals this match met for the first time.
    const std::vector<std::string>& GoalsMet() const { return goalsMet_; }
    // The story lines as the panel shows them (empty ones left out).
    const std::vector<std::string>& Story() const { return story_; }

    void Refs(RefVisitor& v) override { VisitRefs(v, lines); }

private:
    void Listen();
    void Finish();
    // The player's place on the leaderboard as it is sorted now, from 1; 0 when absent.
    static BoardPlace PlayerPlace();
    static const EnemyMain* Player();
    void Heard(const MatchEvent& e);

    // The biggest knock-out the player made and suffered.
    struct Moment {
        int points = -1;
        double time = 0;
        std::string rider;
    };
    Moment took_, lost_;

    ResultsTracker tracker_;
    // Shared so the behaviour stays copyable as every component is; a copy is never made.
    std::shared_ptr<MatchListening> listening_;
    bool finished_ = false;
    MatchFigures final_;
    std::vector<std::string> newBests_;
    LevelProgress level_;
    int gained_ = 0, levelBefore_ = 1;
    std::vector<std::string> unlocked_, moments_, story_, goalsMet_;
    std::string share_;
};

}  // namespace tiltyard
