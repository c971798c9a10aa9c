/*
 * Turns match events and per-frame state into spoken lines. Knock-outs are announced straight from
 * the match's events, to which Listen subscribes again when the match changes, while Update
 * watches the clock and the win and takes the final figures from ResultsPanel.
 */
#include "hud/SceneAnnouncer.h"

#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "engine/Announcements.h"
#include "engine/Texts.h"
#include "hud/PlayerRecords.h"
#include "hud/ResultsPanel.h"

namespace tiltyard {

void SceneAnnouncer::BeforeFirstFrame() {
    if (!openingText.empty()) Announce(Tr(openingText));
}

void SceneAnnouncer::Listen() {
    Scores* board = Scores::Instance();
    Match* match = board ? board->TheMatch() : nullptr;
    if (!match || (listening_ && listening_->Follows(match))) return;
    listening_ = std::make_shared<MatchListening>(*match, [](const MatchEvent& e) {
        if (e.kind != MatchEvent::Kind::KnockedOut) return;
        if (e.byPlayer)
            Announce(Tr("a11y.knockedOut", {{"name", e.name}, {"points", TrCount("a11y.points", e.points)}}));
        else if (e.isThisPlayer)
            Announce(Tr("a11y.knockedOff", {{"name", e.byName}}));
    });
}

void SceneAnnouncer::Update() {
    Listen();
    const Scores* board = Scores::Instance();
    if (board && board->rules.endsOnClock && board->timer != lastTimer_) {
        // The timer must have gone down to the mark: the initial -1 keeps a clock first seen at 30
        // silent.
        if (lastTimer_ > board->timer && (board->timer == 30 || board->timer == 10))
            Announce(TrCount("a11y.secondsLeft", board->timer));
        lastTimer_ = board->timer;
    }
    if (resultSaid_ || !PlayerController::MatchWon()) return;
    const ResultsPanel* results = ResultsPanel::Instance();
    const auto f = results ? results->Figures() : std::nullopt;
    // resultSaid_ is still false here, so without figures the result is tried again next frame.
    if (!f) return;
    resultSaid_ = true;
    Announce(Tr("a11y.final", {{"place", Ordinal(f->rank)}, {"riders", FormatInteger(f->riders)}, {"points", TrCount("a11y.points", f->points)}}));
}

}  // namespace tiltyard
