/*
 * Keeps a record of a match while it is played and turns it into one JSON document when the match
 * is won. AfterFrame drives it: a scoreboard not seen before clears the record and starts
 * listening to its match. From then on the match's events fill the logs and streaks, while each
 * frame adds riding time and takes any samples that are due. On the first frame that finds the
 * match won, the document is built, and later frames change nothing.
 */
#include "content/MatchResults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Match.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "content/ArenaScene.h"
#include "engine/Time.h"

namespace tiltyard::content {
namespace {
const char* BreedName(MountBreed breed) {
    switch (breed) {
        case MountBreed::White: return "White";
        case MountBreed::Brown: return "Brown";
        case MountBreed::Black: return "Black";
    }
    return "";
}

// Alpha is left out. Adding a half rounds to nearest, so 0.5 gives 128, written "80". The clamp
// keeps each channel to two digits, which the buffer of eight counts on: the hash, six digits and
// the closing zero.
std::string Hex(const Rgba& c) {
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

// The look a slot rides with: slot 0 the player's template, a bot its template by `model`.
const RiderLook& LookOf(const EnemyMain& rider) {
    const ArenaTuning& tuning = BuiltArena();
    if (rider.index == 0 || tuning.bots.empty()) return tuning.player;
    // A negative model would become a huge unsigned number, so the single comparison below sends
    // it to template 0 along with one past the end.
    const std::size_t model = static_cast<std::size_t>(rider.model);
    return tuning.bots[model < tuning.bots.size() ? model : 0];
}
}  // namespace

MatchResults::~MatchResults() = default;

// Grows the list on demand: asking for slot 4 when there are two entries adds 2, 3 and 4 with
// their defaults. Growing may move the entries, so a reference from an earlier call must not be
// used after another call.
MatchResults::Slot& MatchResults::At(int slot) {
    if (slot >= static_cast<int>(slots_.size())) slots_.resize(static_cast<std::size_t>(slot) + 1);
    return slots_[static_cast<std::size_t>(slot < 0 ? 0 : slot)];
}

void MatchResults::Attach(Scores& board) {
    board_ = &board;
    slots_.clear();
    knockOuts_.clear();
    propsStanding_.clear();
    leaderSlot_.clear();
    scoreLead_.clear();
    smashes_.clear();
    upgrades_.clear();
    // Zero makes the first sample due at once, in the same frame as the attachment.
    nextPropsSample_ = 0;
    propsAtStart_ = board.destructObjectCount;
    finished_ = false;
    // The callback holds a bare `this`, so this object must stay where it is for as long as the
    // listener lives.
    if (Match* match = board.TheMatch())
        listening_ = std::make_unique<MatchListening>(*match, [this](const MatchEvent& e) { Heard(e); });
}

void MatchResults::Heard(const MatchEvent& e) {
    switch (e.kind) {
        case MatchEvent::Kind::KnockedOut: {
            knockOuts_.push_back({e.time, e.by, e.slot, e.points, e.x, e.z});
            Slot& striker = At(e.by);
            ++striker.knockOuts;
            ++striker.streak;
            striker.longestStreak = std::max(striker.longestStreak, striker.streak);
            // Fetched only once the striker's entry is finished with, because this call may move
            // it.
            Slot& struck = At(e.slot);
            ++struck.knockedOut;
            // Only the running streak ends. A rider with three knock-outs, then a fall, then two
            // more has a streak of 2 and a longest of 3.
            struck.streak = 0;
            break;
        }
        case MatchEvent::Kind::Smashed: smashes_.push_back({e.time, e.slot, e.points, e.what}); break;
        case MatchEvent::Kind::Upgraded: upgrades_.push_back({e.time, e.slot, UpgradeName(e.upgrade), e.sector}); break;
        default: break;
    }
}

// Finds the two highest scores in one pass. Starting from -1 lets a score of 0 lead. Scores of 12,
// 30, 30 and 7 give leader 1 and lead 0: the second 30 does not beat the first, so the earlier
// slot stays leader, but it does replace 12 as runner-up.
void MatchResults::SampleLead(const EnemysList& roster) {
    int best = -1, second = -1, leader = -1;
    for (std::size_t i = 0; i < roster.enemyMainList.size(); ++i) {
        const EnemyMain* rider = roster.enemyMainList[i].Get();
        if (!rider) continue;
        if (rider->scores > best) {
            second = best;
            best = rider->scores;
            leader = static_cast<int>(i);
        } else if (rider->scores > second) {
            second = rider->scores;
        }
    }
    leaderSlot_.push_back(leader);
    // With fewer than two riders there is no runner-up and the lead is 0. Both lists grow on every
    // call, which keeps them in step with the props samples.
    scoreLead_.push_back(second < 0 ? 0 : best - second);
}

void MatchResults::AfterFrame() {
    if (finished_) return;
    Scores* board = Scores::Instance();
    if (!board) return;
    if (board != board_.Get()) Attach(*board);
    const EnemysList* roster = EnemysList::Instance();
    if (!roster) return;

    for (const Ref<EnemyMain>& ref : roster->enemyMainList)
        if (const EnemyMain* rider = ref.Get(); rider && rider->aLive) At(rider->index).timeAlive += Time().frameDelta;
    // A loop, because one long frame can pass several sample times. Each gets an entry, so entry k
    // stands for k times the interval; with a step of 5, a frame going from 4.9 to 15.2 adds three
    // equal samples. The small margin absorbs rounding in the clock.
    while (Time().time + 1e-6 >= nextPropsSample_) {
        propsStanding_.push_back(board->destructObjectCount);
        SampleLead(*roster);
        nextPropsSample_ += kPropsEvery;
    }

    const PlayerController* controller = PlayerController::Instance();
    const Match* match = Match::Current();
    if (!controller || !match || !match->Won()) return;
    finished_ = true;

    // The winner as the match named it (and the win pop-up shows it).
    const int winner = std::max(0, match->WinnerSlot()), best = match->WinnerSlot() < 0 ? 0 : match->WinnerPoints();
    nlohmann::json riders = nlohmann::json::array();
    for (std::size_t i = 0; i < roster->enemyMainList.size(); ++i) {
        const EnemyMain* rider = roster->enemyMainList[i].Get();
        if (!rider) {
            // A null row holds the place, so that a row's index remains its slot number.
            riders.push_back(nullptr);
            continue;
        }
        const RiderLook& look = LookOf(*rider);
        const Slot& slot = At(static_cast<int>(i));
        riders.push_back({{"slot", i},
                          {"name", rider->nameText ? rider->nameText->text : ""},
                          {"breed", BreedName(look.breed)},
                          {"colour", Hex(rider->nameColor)},
                          {"score", rider->scores},
                          {"knockOuts", slot.knockOuts},
                          {"knockedOut", slot.knockedOut},
                          {"longestStreak", slot.longestStreak},
                          {"timeAlive", slot.timeAlive}});
    }
    // A tie goes to the lowest slot, and a match without knock-outs reports length 0 with slot -1.
    int longest = 0, longestSlot = -1;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].longestStreak > longest) {
            longest = slots_[i].longestStreak;
            longestSlot = static_cast<int>(i);
        }
    nlohmann::json knockOuts = nlohmann::json::array(), places = nlohmann::json::array();
    int pointsMoved = 0;
    for (const KnockOut& k : knockOuts_) {
        // The braces begin with a number, so they make a JSON array read by position. This log and
        // the places below are filled in the same order, entry for entry. A place of 12.3456 is
        // rounded through 1235 to 12.35.
        knockOuts.push_back({k.time, k.striker, k.struck, k.points});
        // Centimetres: a rider's place to the nearest one is all a map of the arena needs.
        places.push_back({std::lround(k.x * 100.0f) / 100.0, std::lround(k.z * 100.0f) / 100.0});
        pointsMoved += k.points;
    }
    nlohmann::json smashes = nlohmann::json::array(), upgrades = nlohmann::json::array();
    for (const Smash& m : smashes_) smashes.push_back({m.time, m.slot, m.points, m.what});
    for (const Upgraded& u : upgrades_) upgrades.push_back({u.time, u.slot, u.upgrade, u.sector});
    // The conditional yields a temporary copy, which the reference keeps alive, so moving `riders`
    // into the document does not empty the winner's row.
    const nlohmann::json& winnerRow = riders.empty() ? nlohmann::json() : riders[static_cast<std::size_t>(winner)];
    final_ = {{"seconds", Time().time},
              {"winner",
               {{"slot", winner},
                {"name", winnerRow.value("name", "")},
                {"breed", winnerRow.value("breed", "")},
                {"colour", winnerRow.value("colour", "")},
                {"score", best}}},
              {"knockOuts", knockOuts_.size()},
              {"pointsMoved", pointsMoved},
              {"propsAtStart", propsAtStart_},
              {"propsLeft", board->destructObjectCount},
              {"longestStreak", {{"length", longest}, {"slot", longestSlot}}},
              {"riders", std::move(riders)},
              {"knockOutLog", std::move(knockOuts)},
              {"propsEvery", kPropsEvery},
              {"propsStanding", propsStanding_},
              {"knockOutPlaces", std::move(places)},
              {"smashes", std::move(smashes)},
              {"upgrades", std::move(upgrades)},
              {"leaderSlot", leaderSlot_},
              {"scoreLead", scoreLead_}};
}

// Returns a copy, so a caller may change it freely. It is filled in only once AfterFrame has seen
// the match won.
nlohmann::json MatchResults::Results() const { return final_; }

}  // namespace tiltyard::content
