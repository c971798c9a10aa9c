#include "hud/ResultsPanel.h"

#include <algorithm>
#include <cmath>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "engine/Time.h"
#include "hud/DailyChallenge.h"
#include "engine/Texts.h"

namespace tiltyard {
namespace {
std::string Clock(double seconds) {
    const int s = static_cast<int>(std::floor(std::max(0.0, seconds)));
    return FormatInteger(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}
}  // namespace

void ResultsPanel::OnCreate() { SetInstance(this); }

const EnemyMain* ResultsPanel::Player() {
    const EnemysList* roster = EnemysList::Instance();
    if (!roster || roster->enemyMainList.empty()) return nullptr;
    const EnemyMain* rider = roster->enemyMainList.front().Get();
    return rider && rider->isThisPlayer ? rider : nullptr;
}

int ResultsPanel::PlayerRank() {
    const EnemysList* roster = EnemysList::Instance();
    if (!roster) return 0;
    for (std::size_t i = 0; i < roster->FullList.size(); ++i)
        if (const EnemyMain* rider = roster->FullList[i].Get(); rider && rider->isThisPlayer) return static_cast<int>(i) + 1;
    return 0;
}

void ResultsPanel::Listen() {
    Scores* board = Scores::Instance();
    Match* match = board ? board->TheMatch() : nullptr;
    if (!match || (listening_ && listening_->Follows(match))) return;
    Ref<ResultsPanel> self(this);
    listening_ = std::make_shared<MatchListening>(*match, [self](const MatchEvent& e) {
        if (e.kind != MatchEvent::Kind::KnockedOut) return;
        if (ResultsPanel* panel = self.Get(); panel && !panel->finished_) panel->tracker_.KnockOut(e.by, e.slot);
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
    if (const Match* match = Match::Current(); match && match->Won()) return Finish();
    tracker_.Frame(Time().frameDelta, player->aLive, player->scores, bestOther);
}

std::optional<MatchFigures> ResultsPanel::Figures() const {
    if (finished_) return final_;
    const EnemyMain* player = Player();
    if (!player) return std::nullopt;
    const EnemysList* roster = EnemysList::Instance();
    return tracker_.Figures(PlayerRank(), roster ? static_cast<int>(roster->enemyMainList.size()) : 0, player->scores);
}

void ResultsPanel::Finish() {
    final_ = *Figures();
    finished_ = true;
    const bool daily = DailyInPlay();
    const CalendarDate today = daily ? Today() : CalendarDate{};
    bool kept = false;
    // Counted into the records as they are stored now: another window's matches stay.
    const PlayerRecords records = UpdateStoredRecords([&](PlayerRecords& r) {
        newBests_ = CountMatch(r, final_);
        if (daily) kept = KeepDailyResult(r, DateText(today), final_);
    });
    if (daily) {
        if (kept) NoteDailyKept();
        share_ = ShareText(today, final_.rank, final_.riders, final_.points);
        SetDailyInPlay(false);
    }
    level_ = LevelFor(records.xp);

    const MatchFigures& f = final_;
    std::vector<std::string> texts = {
        Tr("results.you", {{"place", Ordinal(f.rank)}, {"riders", FormatInteger(f.riders)}}),
        Tr("results.tally", {{"points", TrCount("results.points", f.points)}, {"knockOuts", TrCount("results.knockOuts", f.knockOuts)}}),
        Tr("results.streak", {{"streak", FormatInteger(f.longestStreak)}, {"lead", FormatInteger(f.largestLead)}}),
        Tr("results.alive", {{"time", Clock(f.timeAlive)}}),
        Tr("results.level", {{"level", FormatInteger(level_.level)}, {"into", FormatInteger(level_.into)}, {"needed", FormatInteger(level_.needed)}}),
    };
    // The records name what was beaten in English ("score"); the panel says it the player's way.
    std::string bests;
    for (const std::string& b : newBests_) bests += (bests.empty() ? "" : Tr("results.listSeparator")) + Tr("results.best." + b);
    texts.push_back(bests.empty() ? bests : Tr("results.newBest", {{"list", bests}}));
    texts.push_back(share_);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (TextLabel* line = lines[i].Get()) line->text = i < texts.size() ? texts[i] : "";
}

}  // namespace tiltyard
