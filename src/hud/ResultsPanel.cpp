/*
 * Gathers the player's knock-outs, riding time and lead while a match runs, then turns them once
 * into stored records and panel text. Both update methods call Listen, which subscribes to the
 * current match; its events pass through Heard into tracker_ and the two moments, while Update
 * feeds tracker_ the state of each frame. Once the match is won, Update calls Finish, which
 * freezes the figures in final_, counts them into the records and writes the lines. From then on
 * finished_ keeps later events and frames from changing the result.
 */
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
#include "engine/Texts.h"

namespace tiltyard {
namespace {
// Minutes and two-digit seconds, rounded down: 65.9 becomes 65 and reads "1:05". Negative times
// read "0:00".
std::string Clock(double seconds) {
    const int s = static_cast<int>(std::floor(std::max(0.0, seconds)));
    return FormatInteger(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}
}  // namespace

void ResultsPanel::OnCreate() { SetInstance(this); }

// Looks at the front of the roster only, so a player standing anywhere else in the list counts as
// absent and the callers get null.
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
    std::vector<const EnemyMain*> riders;
    // Stays SIZE_MAX when no entry is the player, which no real index can equal.
    std::size_t player = SIZE_MAX;
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
        const EnemyMain* rider = ref.Get();
        // The player counts even while their object is inactive; other riders count only while
        // active. Figures counts riders by the same test, so the place and the number of riders
        // agree.
        if (!rider || !(rider->isThisPlayer || rider->Object().activeSelf())) continue;
        if (rider->isThisPlayer) player = riders.size();
        riders.push_back(rider);
    }
    // As the board orders them: by points, or where riders go out for good, the mounted first
    // and those out by the order they went.
    const Scores* board = Scores::Instance();
    const bool outForGood = board && !board->rules.revives;
    // The comparison is strict: with 30, 20 and 20 points, neither of the two on 20 is above the
    // other, which is how a tie shows.
    return PlaceOf(riders.size(), player, [&](std::size_t i, std::size_t j) {
        return outForGood ? rules::PlacesAbove(*riders[i], *riders[j]) : riders[i]->scores > riders[j]->scores;
    });
}

void ResultsPanel::Heard(const MatchEvent& e) {
    if (e.kind == MatchEvent::Kind::Smashed) tracker_.Smashed(e.slot);
    if (e.kind != MatchEvent::Kind::KnockedOut) return;
    tracker_.KnockOut(e.by, e.slot);
    // The first of equal knock-outs stays the one told.
    if (e.byPlayer && e.points > took_.points) took_ = {e.points, e.time, e.name};
    // Points start at -1, so even a knock-out worth 0 is recorded here; Finish relies on that to
    // tell it from never having been knocked off.
    if (e.isThisPlayer && e.points > lost_.points) lost_ = {e.points, e.time, e.byName};
}

// Cheap to call again: it returns early while the current match is already followed, and
// subscribes anew when the board holds a different one.
void ResultsPanel::Listen() {
    Scores* board = Scores::Instance();
    Match* match = board ? board->TheMatch() : nullptr;
    if (!match || (listening_ && listening_->Follows(match))) return;
    // The callback holds a Ref instead of a bare this, and looks the panel up at each event, so an
    // event arriving after the panel is gone does nothing.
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
    // Starting from 0 means the lead is the player's own score when nobody else is active.
    int bestOther = 0;
    if (const EnemysList* roster = EnemysList::Instance())
        for (const Ref<EnemyMain>& ref : roster->enemyMainList)
            if (const EnemyMain* rider = ref.Get(); rider && rider != player && rider->Object().activeSelf())
                bestOther = std::max(bestOther, rider->scores);
    // Checked before the tracker is fed, so the frame that first sees the win adds no time and no
    // lead to the final figures.
    if (const Match* match = Match::Current(); match && match->Won()) return Finish();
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
    if (const Scores* board = Scores::Instance()) f.mode = board->rules.mode;
    return f;
}

void ResultsPanel::Finish() {
    // Needs a player: Update has just checked for one, so the optional holds a value. finished_
    // must still be false here, or Figures would hand back the unfilled final_.
    final_ = *Figures();
    finished_ = true;
    const bool daily = DailyInPlay();
    // Read once, so the goals, the daily result and the share text all carry the same date even if
    // midnight passes in between.
    const CalendarDate today = Today();
    bool kept = false;
    int xpBefore = 0;
    std::vector<DailyGoal> met;
    // Counted into the records as they are stored now: another window's matches stay.
    const PlayerRecords records = UpdateStoredRecords([&](PlayerRecords& r) {
        // Taken before anything is counted, so the difference in gained_ covers the match and the
        // goals together.
        xpBefore = r.xp;
        newBests_ = CountMatch(r, final_);
        met = CountGoals(r, today, final_);
        if (daily) {
            CountDailyDay(r, today);
            kept = KeepDailyResult(r, DateText(today), final_);
        }
    });
    levelBefore_ = LevelFor(xpBefore).level;
    gained_ = records.xp - xpBefore;
    goalsMet_.clear();
    // The report's names stay English.
    for (const DailyGoal& goal : met) goalsMet_.emplace_back(TrIn("en", std::string("goal.") + goal.id));
    if (daily) {
        if (kept) NoteDailyKept();
        share_ = ShareText(today, PlaceText(final_), final_.riders, final_.points);
        // Cleared only after the daily result is stored and its share text made; the next match is
        // then not taken for a daily one by this flag.
        SetDailyInPlay(false);
    }
    level_ = LevelFor(records.xp);

    unlocked_ = UnlockedBetween(levelBefore_, level_.level);

    const MatchFigures& f = final_;
    // The order here is the order of the panel's lines. These five take indices 0 to 4, new bests
    // 5, the share text 6 and the story 7 to 10.
    std::vector<std::string> texts = {
        Tr("results.you", {{"place", PlaceText(f)}, {"riders", FormatInteger(f.riders)}}),
        Tr("results.tally", {{"points", TrCount("results.points", f.points)}, {"knockOuts", TrCount("results.knockOuts", f.knockOuts)}}),
        Tr("results.streak", {{"streak", FormatInteger(f.longestStreak)}, {"lead", FormatInteger(f.largestLead)}}),
        Tr("results.alive", {{"time", Clock(f.timeAlive)}}),
        Tr("results.level", {{"level", FormatInteger(level_.level)}, {"into", FormatInteger(level_.into)}, {"needed", FormatInteger(level_.needed)}}),
    };
    // The records name what was beaten in English ("score"); the panel says it the player's way.
    std::string bests;
    for (const std::string& b : newBests_) bests += (bests.empty() ? "" : Tr("results.listSeparator")) + Tr("results.best." + b);
    // An empty text is pushed too, so the lines after it keep their places.
    texts.push_back(bests.empty() ? bests : Tr("results.newBest", {{"list", bests}}));
    texts.push_back(share_);

    // The story: what the match earned and where it was won or lost.
    const Experience xp = ExperienceOf(f);
    const std::string gained = FormatInteger(gained_);
    std::string earned = !PlaceCounts(f) ? Tr("results.xp.noPlace", {{"xp", gained}})
                         : xp.place > 0  ? Tr("results.xp.behind", {{"xp", gained}, {"place", FormatInteger(xp.place)},
                                                                    {"riders", TrCount("results.riders", RidersBehind(f))}})
                                         : Tr("results.xp", {{"xp", gained}});
    std::string levelUp;
    if (level_.level > levelBefore_) {
        levelUp = Tr("results.levelUp", {{"level", FormatInteger(level_.level)}});
        std::string list;
        for (const std::string& name : unlocked_) list += (list.empty() ? "" : Tr("results.listSeparator")) + name;
        if (!list.empty()) levelUp = Tr("results.unlocked", {{"levelUp", levelUp}, {"list", list}});
    }
    moments_.clear();
    if (took_.points > 0)
        moments_.push_back(Tr("results.took", {{"points", TrCount("results.points", took_.points)}, {"rider", took_.rider}, {"time", Clock(took_.time)}}));
    // Three cases: above 0 names the points lost, exactly 0 tells of a fall that cost nothing, and
    // -1 means the player was not knocked off, so nothing is said.
    if (lost_.points > 0)
        moments_.push_back(Tr("results.lost", {{"points", TrCount("results.points", lost_.points)}, {"rider", lost_.rider}, {"time", Clock(lost_.time)}}));
    else if (lost_.points == 0)
        moments_.push_back(Tr("results.knockedOffEmpty", {{"rider", lost_.rider}, {"time", Clock(lost_.time)}}));
    story_.clear();
    for (const std::string& line : {earned, levelUp}) if (!line.empty()) story_.push_back(line);
    for (const DailyGoal& goal : met)
        story_.push_back(Tr("results.goal", {{"goal", GoalText(goal)}, {"xp", FormatInteger(kGoalExperience)}}));
    // The moments come last, after the experience, level and goal lines, so they are the first to
    // miss out when the panel has no room.
    story_.insert(story_.end(), moments_.begin(), moments_.end());
    // The story's slots: the level reached in the gold one, the rest in order as they fit.
    std::vector<std::string> rest;
    // The level line is picked out by its text, since it has its own slot.
    for (const std::string& line : story_) if (line != levelUp) rest.push_back(line);
    texts.push_back(rest.empty() ? "" : rest[0]);
    texts.push_back(levelUp);
    // Only three of these lines fit. With two goals met and both moments, rest holds five: the
    // experience and the two goals are shown, while story_ still keeps the moments.
    for (std::size_t i = 1; i < 3; ++i) texts.push_back(i < rest.size() ? rest[i] : "");
    // Labels beyond the texts are blanked, texts beyond the labels are dropped, and a label that
    // no longer exists is skipped.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (TextLabel* line = lines[i].Get()) line->text = i < texts.size() ? texts[i] : "";
}

}  // namespace tiltyard
