#include "hud/ResultsPanel.h"

#include <algorithm>
#include <cmath>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "engine/Time.h"
#include "hud/DailyChallenge.h"
#include "hud/DailyGoals.h"
#include "hud/PlayerLooks.h"

namespace tiltyard {
namespace {
std::string Clock(double seconds) {
    const int s = static_cast<int>(std::floor(std::max(0.0, seconds)));
    return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }
}  // namespace

void ResultsPanel::OnCreate() { SetInstance(this); }

const EnemyMain* ResultsPanel::Player() {
    const EnemysList* roster = EnemysList::Instance();
    if (!roster || roster->enemyMainList.empty()) return nullptr;
    const EnemyMain* rider = roster->enemyMainList.front().Get();
    return rider && rider->isThisPlayer ? rider : nullptr;
}

// Read off the riders the leaderboard shows, by their points: the board's own order breaks no
// tie, and its list grows for a moment when a rider comes back.
BoardPlace ResultsPanel::PlayerPlace() {
    const EnemysList* roster = EnemysList::Instance();
    if (!roster) return {};
    std::vector<int> scores;
    std::size_t player = SIZE_MAX;
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
        const EnemyMain* rider = ref.Get();
        if (!rider || !(rider->isThisPlayer || rider->Object().activeSelf())) continue;
        if (rider->isThisPlayer) player = scores.size();
        scores.push_back(rider->scores);
    }
    BoardPlace place = PlaceOf(scores, player);
    return place;
}

void ResultsPanel::Heard(const MatchEvent& e) {
    if (e.kind == MatchEvent::Kind::Smashed) tracker_.Smashed(e.slot);
    if (e.kind != MatchEvent::Kind::KnockedOut) return;
    tracker_.KnockOut(e.by, e.slot);
    // The first of equal knock-outs stays the one told.
    if (e.byPlayer && e.points > took_.points) took_ = {e.points, e.time, e.name};
    if (e.isThisPlayer && e.points > lost_.points) lost_ = {e.points, e.time, e.byName};
}

void ResultsPanel::Listen() {
    Scores* board = Scores::Instance();
    Match* match = board ? board->TheMatch() : nullptr;
    if (!match || (listening_ && listening_->Follows(match))) return;
    Ref<ResultsPanel> self(this);
    listening_ = std::make_shared<MatchListening>(*match, [self](const MatchEvent& e) {
        if (ResultsPanel* panel = self.Get(); panel && !panel->finished_) panel->Heard(e);
    });
}

// Before the physics step's contacts, where knock-outs are scored.
void ResultsPanel::FixedUpdate() { Listen(); }

void ResultsPanel::Update() {
    Listen();
    if (finished_) return;
    const PlayerController* controller = PlayerController::Instance();
    const EnemyMain* player = Player();
    if (!controller || !player) return;
    int bestOther = 0;
    if (const EnemysList* roster = EnemysList::Instance())
        for (const Ref<EnemyMain>& ref : roster->enemyMainList)
            if (const EnemyMain* rider = ref.Get(); rider && rider != player && rider->Object().activeSelf())
                bestOther = std::max(bestOther, rider->scores);
    if (controller->gameState == PlayerController::GameState::Win) return Finish();
    tracker_.Frame(Time().frameDelta, player->aLive, player->scores, bestOther);
}

std::optional<MatchFigures> ResultsPanel::Figures() const {
    if (finished_) return final_;
    const EnemyMain* player = Player();
    if (!player) return std::nullopt;
    const EnemysList* roster = EnemysList::Instance();
    int riders = 0;
    if (roster)
        for (const Ref<EnemyMain>& ref : roster->enemyMainList)
            if (const EnemyMain* rider = ref.Get(); rider && (rider->isThisPlayer || rider->Object().activeSelf())) ++riders;
    const BoardPlace place = PlayerPlace();
    MatchFigures f = tracker_.Figures(place.rank, riders, player->scores);
    f.tied = place.tied;
    return f;
}

void ResultsPanel::Finish() {
    final_ = *Figures();
    finished_ = true;
    PlayerRecords records = StoredRecords();
    levelBefore_ = LevelFor(records.xp).level;
    const int xpBefore = records.xp;
    newBests_ = CountMatch(records, final_);
    const CalendarDate today = Today();
    const std::vector<DailyGoal> met = CountGoals(records, today, final_);
    gained_ = records.xp - xpBefore;
    goalsMet_.clear();
    for (const DailyGoal& goal : met) goalsMet_.emplace_back(goal.text);
    if (DailyInPlay()) {
        CountDailyDay(records, today);
        if (KeepDailyResult(records, DateText(today), final_)) NoteDailyKept();
        share_ = ShareText(today, PlaceText(final_), final_.riders, final_.points);
        SetDailyInPlay(false);
    }
    StoreRecords(records);
    level_ = LevelFor(records.xp);

    unlocked_ = UnlockedBetween(levelBefore_, level_.level);

    const MatchFigures& f = final_;
    std::vector<std::string> texts = {
        "You: " + PlaceText(f) + " of " + std::to_string(f.riders),
        Plural(f.points, "point", "points") + ", " + Plural(f.knockOuts, "knock-out", "knock-outs"),
        "Streak " + std::to_string(f.longestStreak) + ", lead " + std::to_string(f.largestLead),
        "On the mount " + Clock(f.timeAlive),
        "Level " + std::to_string(level_.level) + ": " + std::to_string(level_.into) + "/" + std::to_string(level_.needed) + " XP",
    };
    std::string bests;
    for (const std::string& b : newBests_) bests += (bests.empty() ? "New best " : ", ") + b;
    texts.push_back(bests);
    texts.push_back(share_);

    // The story: what the match earned and where it was won or lost.
    const Experience xp = ExperienceOf(f);
    std::string earned = "+";
    earned += std::to_string(gained_) + " XP";
    if (!PlaceCounts(f)) earned += ": no place on 0 points";
    else if (xp.place > 0) earned += ", " + std::to_string(xp.place) + " for " + Plural(RidersBehind(f), "rider", "riders") + " behind";
    std::string levelUp;
    if (level_.level > levelBefore_) {
        levelUp = "Level " + std::to_string(level_.level) + "!";
        for (std::size_t i = 0; i < unlocked_.size(); ++i) levelUp += (i == 0 ? " New: " : ", ") + unlocked_[i];
    }
    moments_.clear();
    if (took_.points > 0) moments_.push_back("Took " + Plural(took_.points, "point", "points") + " from " + took_.rider + " at " + Clock(took_.time));
    if (lost_.points > 0) moments_.push_back("Lost " + Plural(lost_.points, "point", "points") + " to " + lost_.rider + " at " + Clock(lost_.time));
    else if (lost_.points == 0) moments_.push_back("Knocked off by " + lost_.rider + " at " + Clock(lost_.time) + " with no points");
    story_.clear();
    for (const std::string& line : {earned, levelUp}) if (!line.empty()) story_.push_back(line);
    for (const DailyGoal& goal : met) story_.push_back("Daily goal: " + std::string(goal.text) + ", +" + std::to_string(kGoalExperience) + " XP");
    story_.insert(story_.end(), moments_.begin(), moments_.end());
    // The story's slots: the level reached in the gold one, the rest in order as they fit.
    std::vector<std::string> rest;
    for (const std::string& line : story_) if (line != levelUp) rest.push_back(line);
    texts.push_back(rest.empty() ? "" : rest[0]);
    texts.push_back(levelUp);
    for (std::size_t i = 1; i < 3; ++i) texts.push_back(i < rest.size() ? rest[i] : "");
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (TextLabel* line = lines[i].Get()) line->text = i < texts.size() ? texts[i] : "";
}

}  // namespace tiltyard
