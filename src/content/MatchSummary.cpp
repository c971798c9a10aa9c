/*
 * Writes a running text account of a match to a stdio stream. AfterFrame drives it: it attaches to
 * the current scoreboard whenever that differs from the one held, prints the standings as they
 * fall due and names the winner once. Knock-outs take another path, through the listener that
 * Attach registers on the match, so their lines do not wait for AfterFrame. Finish closes the
 * account of a match whose winner was not named.
 */
#include "content/MatchSummary.h"

#include <algorithm>
#include <cmath>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Match.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "effects/PlayerName.h"
#include "hud/ResultsPanel.h"
#include "engine/Time.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {
// A rider without a name label gives an empty name, so the player's would then read just " (you)".
std::string NameOf(const EnemyMain& rider) {
    std::string name = rider.nameText ? rider.nameText->text : std::string();
    if (rider.isThisPlayer) name += " (you)";
    return name;
}
}  // namespace

// Defined here because the header only forward-declares MatchListening, and unique_ptr needs the
// complete type to delete it.
MatchSummary::~MatchSummary() = default;

void MatchSummary::Line(const std::string& text) {
    // Names come from outside (the settings file); none may steer the terminal it is printed on.
    std::fprintf(out_, "[%s] %s\n", ClockText(Time().time).c_str(), WithoutControls(text).c_str());
    // Flushed line by line, so someone following the output through a pipe sees each event as it
    // happens.
    std::fflush(out_);
}

void MatchSummary::Attach(Scores& board) {
    board_ = &board;
    if (Match* match = board.TheMatch())
        listening_ = std::make_unique<MatchListening>(*match, [this](const MatchEvent& e) {
            // The event names the struck rider in its plain fields and the striker in the
            // by-fields; other kinds of event print nothing.
            if (e.kind != MatchEvent::Kind::KnockedOut) return;
            const std::string struck = e.name + (e.isThisPlayer ? " (you)" : "");
            const std::string striker = e.byName + (e.byPlayer ? " (you)" : "");
            const int points = e.points;
            Line(striker + " knocked out " + struck +
                 (points > 0 ? " and takes " + std::to_string(points) + (points == 1 ? " point" : " points")
                             : ", who had no points"));
        });
    // Counted from the moment of attaching: a board first seen at 40 s gets its first standings at
    // 70 s.
    nextLeaderboard_ = Time().time + kLeaderboardEvery;
    winnerNamed_ = false;

    const EnemysList* roster = EnemysList::Instance();
    std::string header = "Arena match";
    if (roster) header += ", " + std::to_string(roster->enemyMainList.size()) + " riders";
    if (board.timer > 0) header += ", countdown " + Scores::CountdownText(board.timer);
    Line(header);
    if (roster) {
        // The number printed is the rider's own index, not its position in the list.
        for (const Ref<EnemyMain>& ref : roster->enemyMainList)
            if (const EnemyMain* rider = ref.Get()) Line("  slot " + std::to_string(rider->index) + ": " + NameOf(*rider));
    }
}

void MatchSummary::PrintLeaderboard(const Scores& board, const char* heading) {
    std::string title = heading;
    if (board.timerText && board.timer > 0) title += " (" + board.timerText->text + " left)";
    Line(title);
    // Rows keep the order of the board's labels, with no sorting here; the place advances only for
    // rows that exist, so the numbers have no gaps.
    int place = 0;
    for (const Ref<TextLabel>& row : board.scores)
        if (const TextLabel* label = row.Get())
            std::fprintf(out_, "    %2d. %s\n", ++place, label->text.c_str());
    std::fflush(out_);
}

void MatchSummary::AfterFrame() {
    Scores* board = Scores::Instance();
    if (!board) return;
    if (board != board_.Get()) Attach(*board);

    PlayerController* controller = PlayerController::Instance();
    const Match* match = Match::Current();
    const bool over = controller && match && match->Won();
    // The small tolerance catches a clock that summed its frame steps to just under 30, which
    // would otherwise print one frame late.
    if (!over && Time().time + 1e-6 >= nextLeaderboard_) {
        // Stepping from the due time rather than from now stops frame lateness from adding up: 30,
        // 60, 90.
        nextLeaderboard_ += kLeaderboardEvery;
        PrintLeaderboard(*board, "Leaderboard");
    }
    // A won match is not enough; the line waits for the pop-up to be active. Periodic standings
    // have already stopped by then.
    if (over && !winnerNamed_ && controller->winPopup && controller->winPopup->activeSelf()) {
        winnerNamed_ = true;
        // The winner's score as the match named it.
        const int best = match->WinnerSlot() < 0 ? 0 : match->WinnerPoints();
        const std::string name = controller->text ? controller->text->text : std::string();
        Line("Winner: " + name + " with " + std::to_string(best) + (best == 1 ? " point" : " points"));
        PrintLeaderboard(*board, "Final leaderboard");
        PrintPlayer();
    }
}

void MatchSummary::PrintPlayer() {
    const ResultsPanel* results = ResultsPanel::Instance();
    const auto f = results ? results->Figures() : std::nullopt;
    if (!f) return;
    // The player's own line is read by the player, so it is in their language; the rest of the
    // account is the developer's and stays English.
    Line(Tr("summary.you", {{"place", PlaceText(*f)},
                            {"riders", FormatInteger(f->riders)},
                            {"points", TrCount("summary.you.points", f->points)},
                            {"knockOuts", TrCount("summary.you.knockOuts", f->knockOuts)},
                            {"streak", FormatInteger(f->longestStreak)},
                            {"alive", FormatDecimal(f->timeAlive, 1)},
                            {"lead", FormatInteger(f->largestLead)}}));
}

void MatchSummary::Finish() {
    Scores* board = board_.Get();
    if (!board || winnerNamed_) return;
    PrintLeaderboard(*board, "The run ended before the match did; standings");
    PrintPlayer();
}

}  // namespace tiltyard::content
