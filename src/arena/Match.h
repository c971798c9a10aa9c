#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace tiltyard {

// The three upgrades, numbered as the wheel's sectors are (1 speed, 2 range, 3 lance).
enum class Upgrade : std::int32_t { None = 0, MoveSpeed = 1, AttackRange = 2, WeaponLength = 3 };
const char* UpgradeName(Upgrade upgrade);

// What a rider is to the match, apart from its body: plain data the rules read and change.
// The rider behaviour carries one; a test builds them bare.
struct RiderRecord {
    // The roster slot (the player's rider is 0); a replacement takes the slot over.
    int index = 0;
    // The bot template the rider was made from (its breed).
    int model = 0;
    bool isThisPlayer = false;
    int scores = 0;
    bool aLive = true;
    float speed = 8;
    // The speed set-up found; every speed gain is a share of it.
    float cashSpeed = 0;
    float distanceTargeting = 10;
    Rgba nameColor = Rgba::White();
    // The lance's local scale at set-up; a lance upgrade adds a share of it.
    Vec3 cashLocalScale = Vec3::One();

    // Known to the match only: the lance's and the ring's local scale as the last upgrade left
    // them, the upgrades taken and the knock-outs made in this life. The name is the label's
    // (events carry it); the player's streak is the scoreboard's killsCount.
    Vec3 lanceScale = Vec3::One();
    Vec3 ringScale = Vec3::One();
    int speedLevel = 0, rangeLevel = 0, lanceLevel = 0;
    int kills = 0;
};

// How a match is decided: the arena's rules by default, the tutorial's as a value beside them.
struct MatchRules {
    // The countdown ends the match.
    bool endsOnClock = true;
    // Reaching the score target ends a step of the lesson rather than the match.
    bool targetEndsStep = false;
    // The target shown once the step is over; no rider is meant to reach it.
    int targetAfterStep = 0;
    // Opponents stand still and target nobody until the lesson needs them.
    bool frozenOpponents = false;
    // The riders ride inside fixed bounds rather than the border objects'.
    bool fixedBounds = false;
    // How long the upgrade wheel shows after a knock-out by the player.
    float wheelSeconds = 1.5f;

    // Rewards: a prop's and a chest's points, and the share of the struck rider's points the
    // striker takes (the rest is lost; 1 moves them all).
    int propPoints = 1;
    int chestPoints = 10;
    float knockOutShare = 1;
    // The bots' habits: seconds between strike attempts (drawn from this range), whom they aim
    // at, and how near a rider must be to be chased rather than a prop sought (0: never chased).
    enum class BotTarget : int { Nearest = 0, Richest = 1, PropsFirst = 2 };
    float strikeCycleLow = 1.5f, strikeCycleHigh = 3;
    BotTarget botTarget = BotTarget::Nearest;
    float botChaseRange = 0;

    static MatchRules Arena() { return {}; }
    static MatchRules Tutorial() {
        MatchRules r;
        r.endsOnClock = false;
        r.targetEndsStep = true;
        r.targetAfterStep = 100500;
        r.frozenOpponents = true;
        r.fixedBounds = true;
        r.wheelSeconds = 0.1f;
        return r;
    }
};

// The rules as functions over records; nothing here touches a scene.
namespace rules {
inline constexpr int kPropScore = 1;
inline constexpr int kChestScore = 10;

// The share of the props a rider must smash for the target: percentNeed of them, rounded half
// to even.
int ScoreTarget(float percentNeed, int props);
// The target reached, or any positive score for a target of 0.
bool ReachesTarget(int score, int target);
// A speed gain of `percent` of the rider's set-up speed.
void SpeedUp(RiderRecord& rider, float percent);
// A smashed prop or chest: its points and as many percent of speed. Returns the points.
int Smash(RiderRecord& rider, int points);
// A knock-out: the struck rider loses every point and the striker takes `share` of them
// (rounded down; 1 takes all) and speeds up by as many percent. Returns the points taken.
int KnockOut(RiderRecord& struck, RiderRecord& striker, float share = 1);
// The points a knock-out of a rider holding `points` gives its striker.
int KnockOutTake(int points, float share);
// One upgrade, bots' and the player's amounts from the one table. Changes speed, the targeting
// distance, lanceScale and ringScale, and counts the level.
void ApplyUpgrade(RiderRecord& rider, Upgrade upgrade);
// The upgrade a random draw in [0, 3) gives a bot, and one in [1, 4) the player's wheel.
Upgrade BotUpgrade(int draw);
Upgrade WheelUpgrade(int draw);
// The player's kill streak after a knock-out: the banner to show (0 for none) for the player
// striking, and the streak reset when the player is struck by a bot.
int StreakAfterKnockOut(int& streak, bool playerStruck, bool playerStruckIt);
// The slot that wins: the first of the highest scores above 0, slot 0 when nobody scored.
int WinnerSlot(const std::vector<const RiderRecord*>& riders);
}  // namespace rules

// What happened in a frame, for whoever follows the match.
struct MatchEvent {
    enum class Kind : std::int32_t { KnockedOut, Smashed, Upgraded, Streak, Revived, Replaced, Won };
    Kind kind = Kind::KnockedOut;
    std::uint64_t frame = 0;
    double time = 0;
    // Who: the struck, the smasher, the upgraded, the revived or replaced, the winner.
    int slot = -1;
    std::string name;
    bool isThisPlayer = false;
    // By whom (a knock-out's striker).
    int by = -1;
    std::string byName;
    bool byPlayer = false;
    // Where, on the floor.
    float x = 0, z = 0;
    // Points moved (knock-out), taken (smash) or the winner's score; the streak's banner.
    int points = 0;
    // "prop" or "chest" for a smash.
    std::string what;
    Upgrade upgrade = Upgrade::None;
    // The wheel's sector the player's upgrade stops on (0 for a bot's).
    int sector = 0;

    static const char* KindName(Kind kind);
};

// One match: its rules, the frame's events and who listens. The scoreboard starts one per
// arena scene; listeners are told of each event as it is added, and the frame's list stays
// readable until the next frame adds one.
class Match {
public:
    using Listener = std::function<void(const MatchEvent&)>;

    explicit Match(MatchRules rules = MatchRules::Arena()) : rules_(rules) {}
    const MatchRules& Rules() const { return rules_; }

    // Starts a fresh match as the current one; the old one and its listeners are dropped.
    static Match& Begin(MatchRules rules);
    static Match* Current();
    // The current match's rules, the arena's when no match runs.
    static const MatchRules& CurrentRules();
    // Counts up with every Begin, so a listener can tell a new match from the one it follows.
    static std::uint64_t Generation();
    // Drops the current match (a scene without one).
    static void End(const Match* match);

    // Returns a handle for Unlisten.
    int Listen(Listener listener);
    void Unlisten(int handle);

    // Stamps the event with the frame and time and tells every listener.
    void Add(MatchEvent event);
    // This frame's events (those of the last frame that had any, once it is over).
    const std::vector<MatchEvent>& FrameEvents() const { return events_; }
    // Every event since the match began: how many, and the knock-outs' points moved.
    int KnockOuts() const { return knockOuts_; }
    int PointsMovedByKnockOuts() const { return pointsMoved_; }

private:
    MatchRules rules_;
    std::vector<MatchEvent> events_;
    std::uint64_t eventsFrame_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextHandle_ = 1;
    int dispatching_ = 0;
    int knockOuts_ = 0;
    int pointsMoved_ = 0;
};

// A listener's hold on a match: stops listening when dropped, unless that match is over.
class MatchListening {
public:
    MatchListening() = default;
    MatchListening(Match& match, Match::Listener listener);
    ~MatchListening() { Stop(); }
    MatchListening(const MatchListening&) = delete;
    MatchListening& operator=(const MatchListening&) = delete;
    MatchListening(MatchListening&& other) noexcept { *this = std::move(other); }
    MatchListening& operator=(MatchListening&& other) noexcept;
    void Stop();
    // True while the match listened to is the current one.
    bool Follows(const Match* match) const;

private:
    Match* match_ = nullptr;
    std::uint64_t generation_ = 0;
    int handle_ = 0;
};

}  // namespace tiltyard
