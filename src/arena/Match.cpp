/*
 * Holds the current match and the scoring rules it is played by. The functions in rules read and
 * change bare RiderRecord values and know nothing of scenes. Match keeps a frame's events, hands
 * each added one to its listeners, and records the knock-out totals and the first named winner on
 * the way. The current match sits in one slot, paired with a counter that Begin raises;
 * MatchListening checks both before it touches its match, so a hold that outlives the match does
 * nothing.
 */
#include "arena/Match.h"

#include <algorithm>
#include <utility>

#include "engine/RunContext.h"
#include "engine/Time.h"

namespace tiltyard {
namespace {
// A gain of num/den of a base, written as the base times num over den so that every amount
// keeps the rounding it has always had.
struct Share {
    float num, den;
};
// Multiplies before dividing: a base of 8 with {5, 100} is 40 / 100 = 0.4. Folding the share into
// one factor can change the last bits of the result.
float Grow(float base, Share s) { return base * s.num / s.den; }
Vec3 Grow(Vec3 base, Share s) { return base * s.num / s.den; }

// The upgrade table: what each upgrade adds, for a bot and for the player.
struct UpgradeRow {
    Upgrade upgrade;
    // The two columns differ in amount for speed: from a set-up speed of 8 a bot gains 0.8, the
    // player 0.4.
    Share bot, player;
};
constexpr UpgradeRow kUpgrades[] = {
    // A share of the set-up speed.
    {Upgrade::MoveSpeed, {1, 10}, {5, 100}},
    // A share of the targeting distance; the ring grows by a share of itself.
    {Upgrade::AttackRange, {5, 100}, {5, 100}},
    // A share of the set-up lance scale.
    {Upgrade::WeaponLength, {20, 100}, {0.2f, 1}},
};
// The ring's share for a range upgrade.
constexpr Share kRingBot{5, 100}, kRingPlayer{0.05f, 1};

std::uint64_t generation = 0;
// Each run plays its own match.
std::unique_ptr<Match>& CurrentSlot() {
    static std::unique_ptr<Match> current;
    // The static initializer registers both variables with RunState on the first call. The counter
    // depends on that call too, so code that reads it from outside goes through Generation.
    static const bool kept = (RunState::Keep(current), RunState::Keep(generation), true);
    (void)kept;
    return current;
}
}  // namespace

const char* UpgradeName(Upgrade upgrade) {
    switch (upgrade) {
        case Upgrade::MoveSpeed: return "MoveSpeed";
        case Upgrade::AttackRange: return "AttackRange";
        // The lance upgrade goes by the tag of its wheel sector, not by its enumerator's name.
        case Upgrade::WeaponLength: return "WeaponSize";
        case Upgrade::None: break;
    }
    return "None";
}

const char* MatchEvent::KindName(Kind kind) {
    switch (kind) {
        case Kind::KnockedOut: return "knockedOut";
        case Kind::Smashed: return "smashed";
        case Kind::Upgraded: return "upgraded";
        case Kind::Streak: return "streak";
        case Kind::Revived: return "revived";
        case Kind::Replaced: return "replaced";
        case Kind::Won: return "won";
    }
    return "unknown";
}

namespace rules {

// Ties go to the even number: 50 percent of 25 props is 12.5 and gives 12, of 75 props 37.5 and
// gives 38.
int ScoreTarget(float percentNeed, int props) {
    return static_cast<int>(RoundHalfEven(percentNeed * (static_cast<float>(props) / 100.0f)));
}

bool ReachesTarget(int score, int target) { return target <= 0 ? score > 0 : score >= target; }

// The gain is taken from cashSpeed, not from the present speed, so gains add up without
// compounding: at a set-up speed of 8, 10 percent is 0.8 each time.
void SpeedUp(RiderRecord& rider, float percent) { rider.speed += rider.cashSpeed * percent / 100; }

int Smash(RiderRecord& rider, int points) {
    rider.scores += points;
    SpeedUp(rider, static_cast<float>(points));
    return points;
}

int KnockOut(RiderRecord& struck, RiderRecord& striker) {
    const int moved = struck.scores;
    struck.scores = 0;
    if (moved > 0) {
        striker.scores += moved;
        SpeedUp(striker, static_cast<float>(moved));
    }
    // The kill counts even when the struck rider had no points to give.
    ++striker.kills;
    return moved;
}

int KnockOutPoints(int scores, int num, int den) {
    if (scores <= 0 || den <= 0) return 0;
    if (num >= den) return scores;
    // Widened to long long so that the product cannot overflow an int. The division drops the
    // fraction: 7 points at 1/2 move 3.
    return static_cast<int>(static_cast<long long>(scores) * num / den);
}

int KnockOut(RiderRecord& struck, RiderRecord& striker, int num, int den) {
    // A whole share takes the two-record version. A den of 0 or less falls through instead: no
    // points move, but the kill still counts.
    if (den > 0 && num >= den) return KnockOut(struck, striker);
    const int moved = KnockOutPoints(struck.scores, num, den);
    struck.scores -= moved;
    if (moved > 0) {
        striker.scores += moved;
        SpeedUp(striker, static_cast<float>(moved));
    }
    ++striker.kills;
    return moved;
}

void ApplyUpgrade(RiderRecord& rider, Upgrade upgrade) {
    const auto row = std::find_if(std::begin(kUpgrades), std::end(kUpgrades), [upgrade](const UpgradeRow& r) { return r.upgrade == upgrade; });
    // None has no row in the table, so it leaves here with the record unchanged.
    if (row == std::end(kUpgrades)) return;
    const Share share = rider.isThisPlayer ? row->player : row->bot;
    switch (upgrade) {
        case Upgrade::MoveSpeed:
            rider.speed += Grow(rider.cashSpeed, share);
            ++rider.speedLevel;
            break;
        case Upgrade::AttackRange:
            // Distance and ring grow from their present values and so compound: 10 becomes 10.5,
            // then 11.025. Speed and lance add the same share of their set-up values each time.
            rider.distanceTargeting += Grow(rider.distanceTargeting, share);
            rider.ringScale = rider.ringScale + Grow(rider.ringScale, rider.isThisPlayer ? kRingPlayer : kRingBot);
            ++rider.rangeLevel;
            break;
        case Upgrade::WeaponLength:
            rider.lanceScale = rider.lanceScale + Grow(rider.cashLocalScale, share);
            ++rider.lanceLevel;
            break;
        case Upgrade::None: break;
    }
}

// These draws do not follow the enum's numbers: 1 is the lance here and 2 the range, so a cast
// cannot replace the switch.
Upgrade BotUpgrade(int draw) {
    switch (draw) {
        case 0: return Upgrade::MoveSpeed;
        case 1: return Upgrade::WeaponLength;
        default: return Upgrade::AttackRange;
    }
}

Upgrade WheelUpgrade(int draw) {
    switch (draw) {
        case 1: return Upgrade::MoveSpeed;
        case 2: return Upgrade::AttackRange;
        default: return Upgrade::WeaponLength;
    }
}

int StreakAfterKnockOut(int& streak, bool playerStruck, bool playerStruckIt) {
    if (playerStruckIt) {
        // The banner is the streak before this knock-out: the first one shows nothing, the second
        // shows 1, the third 2.
        const int banner = streak >= 1 ? streak : 0;
        streak += 1;
        return banner;
    }
    if (playerStruck) streak = 0;
    return 0;
}

int WinnerSlot(const std::vector<const RiderRecord*>& riders) {
    int best = 0;
    int winner = 0;
    // Only a strictly higher score takes the lead, so ties stay with the lower slot: scores 3, 7,
    // 7 give slot 1. Null entries are skipped but keep their place, since the index is the slot.
    for (std::size_t i = 0; i < riders.size(); ++i)
        if (const RiderRecord* r = riders[i]; r && r->scores > best) {
            best = r->scores;
            winner = static_cast<int>(i);
        }
    return winner;
}

int Mounted(const std::vector<const RiderRecord*>& riders) {
    return static_cast<int>(std::count_if(riders.begin(), riders.end(), [](const RiderRecord* r) { return r && r->aLive && r->outOrder == 0; }));
}

int LastMountedWinnerSlot(const std::vector<const RiderRecord*>& riders) {
    // Starting at -1 rather than slot 0 lets a mounted rider with 0 points win. A rider that is
    // neither alive nor numbered as out counts in neither group.
    int winner = -1, lastOut = -1, latest = 0;
    for (std::size_t i = 0; i < riders.size(); ++i) {
        const RiderRecord* r = riders[i];
        if (!r) continue;
        if (r->aLive && r->outOrder == 0) {
            if (winner < 0 || r->scores > riders[static_cast<std::size_t>(winner)]->scores) winner = static_cast<int>(i);
        } else if (r->outOrder > latest) {
            latest = r->outOrder;
            lastOut = static_cast<int>(i);
        }
    }
    if (winner >= 0) return winner;
    return lastOut >= 0 ? lastOut : 0;
}

int WinnerSlot(const MatchRules& rules, const std::vector<const RiderRecord*>& riders) {
    return rules.endsOnLastMounted ? LastMountedWinnerSlot(riders) : WinnerSlot(riders);
}

bool PlacesAbove(const RiderRecord& a, const RiderRecord& b) {
    const bool aMounted = a.outOrder == 0, bMounted = b.outOrder == 0;
    // Equal riders place above each other in neither direction, which a sort needs from its
    // comparison.
    if (aMounted != bMounted) return aMounted;
    if (aMounted) return a.scores > b.scores;
    return a.outOrder > b.outOrder;
}

}  // namespace rules

Match& Match::Begin(MatchRules rules) {
    // The old match is destroyed by this assignment, so pointers and references to it end here.
    CurrentSlot() = std::make_unique<Match>(rules);
    ++generation;
    return *CurrentSlot();
}

Match* Match::Current() { return CurrentSlot().get(); }

const MatchRules& Match::CurrentRules() {
    static const MatchRules arena = MatchRules::Arena();
    const Match* match = Current();
    // The reference points into the match itself and must not be kept past the next Begin or End.
    return match ? match->Rules() : arena;
}

std::uint64_t Match::Generation() {
    CurrentSlot();
    return generation;
}

void Match::End(const Match* match) {
    // A caller holding an older match cannot drop the one that has replaced it. The counter stays
    // as it is.
    if (match && CurrentSlot().get() == match) CurrentSlot().reset();
}

int Match::Listen(Listener listener) {
    const int handle = nextHandle_++;
    listeners_.emplace_back(handle, std::move(listener));
    return handle;
}

void Match::Unlisten(int handle) {
    for (auto& [h, listener] : listeners_)
        if (h == handle) {
            // Handles start at 1, so 0 can mark an entry as closed until it is erased.
            h = 0;
            listener = nullptr;
        }
    // While listeners are being told the list keeps its places; it closes up afterwards.
    if (dispatching_ == 0) std::erase_if(listeners_, [](const auto& l) { return l.first == 0; });
}

void Match::Add(MatchEvent event) {
    const std::uint64_t frame = Time().frameCount;
    if (frame != eventsFrame_) {
        // The list is emptied by the first event of a new frame, not by the frame's end, so the
        // previous events stay readable until then.
        events_.clear();
        eventsFrame_ = frame;
    }
    event.frame = frame;
    event.time = Time().time;
    if (event.kind == MatchEvent::Kind::KnockedOut) {
        ++knockOuts_;
        // Only the first Won event that names a slot sets the winner; later ones are still listed
        // and told.
        pointsMoved_ += event.points;
    } else if (event.kind == MatchEvent::Kind::Won && winnerSlot_ < 0) {
        winnerSlot_ = event.slot;
        winnerPoints_ = event.points;
    }
    events_.push_back(event);
    // A listener may stop listening, start another or add an event while it is told: each is
    // called from a copy (small, so nothing is allocated), the list by place.
    ++dispatching_;
    // The count is taken beforehand, so a listener added during the round first hears the next
    // event. An event added by a listener is told in full before this round goes on.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
        if (!listeners_[i].second) continue;
        const Listener listener = listeners_[i].second;
        listener(event);
    }
    // Only the outermost round erases closed entries; doing so in a nested one would shift the
    // places the outer loop still counts by.
    if (--dispatching_ == 0) std::erase_if(listeners_, [](const auto& l) { return l.first == 0; });
}

// Takes the counter as it stands now, so the match passed in has to be the current one for Follows
// to hold.
MatchListening::MatchListening(Match& match, Match::Listener listener)
    : match_(&match), generation_(generation), handle_(match.Listen(std::move(listener))) {}

MatchListening& MatchListening::operator=(MatchListening&& other) noexcept {
    if (this != &other) {
        // Lets go of its own match first, then empties the other's pointer so that only one of the
        // two will call Unlisten.
        Stop();
        match_ = std::exchange(other.match_, nullptr);
        generation_ = other.generation_;
        handle_ = other.handle_;
    }
    return *this;
}

bool MatchListening::Follows(const Match* match) const {
    // Compares pointers without following them, so it works after the match is gone. The counter
    // is needed because a later match may be given the same address.
    return match_ && match_ == match && Match::Current() == match_ && generation_ == generation;
}

void MatchListening::Stop() {
    if (Follows(match_)) match_->Unlisten(handle_);
    match_ = nullptr;
}

}  // namespace tiltyard
