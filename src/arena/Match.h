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
    // When a match without revives put the rider out: 1 for the first out, 0 while mounted.
    int outOrder = 0;
};

// The rewards a smash gives, in points (and as many percent of speed).
inline constexpr int kPropPoints = 1;
inline constexpr int kChestPoints = 10;

// How a match is decided: the arena's rules by default, the tutorial's as a value beside them.
struct MatchRules {
    // The mode's name: what the report's "mode" says and the command line and page choose by.
    const char* mode = "Arena";
    // The countdown ends the match.
    bool endsOnClock = true;
    // Reaching the score target ends a step of the lesson rather than the match.
    bool targetEndsStep = false;
    // The target shown once the step is over; no rider is meant to reach it.
    int targetAfterStep = 0;
    // Opponents stand still and target nobody until the lesson needs them.
    bool frozenOpponents = false;
    // The riders ride inside these fixed bounds rather than the border objects' (a mode without
    // them rides inside the corners its scene places).
    bool fixedBounds = false;
    Vec3 boundsMin, boundsMax;
    // How long the upgrade wheel shows after a knock-out by the player.
    float wheelSeconds = 1.5f;
    // A rider knocked off comes back (a bot's replacement, the player's revive); without, the
    // rider is out for the rest of the match.
    bool revives = true;
    // The match ends once one rider is left mounted, and the last mounted wins.
    bool endsOnLastMounted = false;
    // The share of the struck rider's points a knock-out moves, rounded down.
    int knockOutShareNum = 1, knockOutShareDen = 1;
    // A smashed prop's and chest's points.
    int propPoints = kPropPoints, chestPoints = kChestPoints;

    // A knock-out leaves the struck rider part of its points, which it rides on with.
    bool StruckKeepsPoints() const { return knockOutShareNum < knockOutShareDen; }

    // The bots' habits: seconds between strike attempts (drawn from this range), whom they aim
    // at, and how near a rider must be to be chased rather than a prop sought (0: never chased).
    enum class BotTarget : int { Nearest = 0, Richest = 1, PropsFirst = 2 };
    float strikeCycleLow = 1.5f, strikeCycleHigh = 3;
    BotTarget botTarget = BotTarget::Nearest;
    float botChaseRange = 0;
    // The same habits for one slot, where slots ride different variants (a rating's
    // round-robin); slots beyond the list ride by the fields above.
    struct Habits {
        float strikeCycleLow = 1.5f, strikeCycleHigh = 3;
        BotTarget botTarget = BotTarget::Nearest;
        float botChaseRange = 0;
    };
    std::vector<Habits> slotHabits;
    Habits HabitsOf(int slot) const {
        if (slot >= 0 && static_cast<std::size_t>(slot) < slotHabits.size()) return slotHabits[static_cast<std::size_t>(slot)];
        return {strikeCycleLow, strikeCycleHigh, botTarget, botChaseRange};
    }

    static MatchRules Arena() { return {}; }
    static MatchRules Tutorial() {
        MatchRules r;
        r.mode = "Tutorial";
        r.endsOnClock = false;
        r.targetEndsStep = true;
        r.targetAfterStep = 100500;
        r.frozenOpponents = true;
        r.fixedBounds = true;
        // The tutorial arena's corners, whatever its border objects say.
        r.boundsMin = {-63, 0, -6};
        r.boundsMax = {57, 0, 43.75f};
        r.wheelSeconds = 0.1f;
        return r;
    }
};

// The rules as functions over records; nothing here touches a scene.
namespace rules {
inline constexpr int kPropScore = kPropPoints;
inline constexpr int kChestScore = kChestPoints;

// The share of the props a rider must smash for the target: percentNeed of them, rounded half
// to even.
int ScoreTarget(float percentNeed, int props);
// The target reached, or any positive score for a target of 0.
bool ReachesTarget(int score, int target);
// A speed gain of `percent` of the rider's set-up speed.
void SpeedUp(RiderRecord& rider, float percent);
// A smashed prop or chest: its points and as many percent of speed. Returns the points.
int Smash(RiderRecord& rider, int points);
// A knock-out: every point of the struck rider goes to the striker, who speeds up by as many
// percent. Returns the points moved.
int KnockOut(RiderRecord& struck, RiderRecord& striker);
// A knock-out that moves num/den of the struck rider's points, rounded down; the struck keeps
// the rest. Returns the points moved.
int KnockOut(RiderRecord& struck, RiderRecord& striker, int num, int den);
// The points such a knock-out moves.
int KnockOutPoints(int scores, int num, int den);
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
// Riders still mounted.
int Mounted(const std::vector<const RiderRecord*>& riders);
// The slot that wins a match decided by who stays mounted: the first of the highest scores
// among those mounted (0 points count); the slot that went out last when nobody is.
int LastMountedWinnerSlot(const std::vector<const RiderRecord*>& riders);
// The slot that wins under these rules.
int WinnerSlot(const MatchRules& rules, const std::vector<const RiderRecord*>& riders);
// Whether `a` places above `b` on a board where riders go out: the mounted above those out,
// the mounted by score, those out by the order they went (the last out highest).
bool PlacesAbove(const RiderRecord& a, const RiderRecord& b);
}  // namespace rules

// Where the match stands: what the match flow calls its game state. Only Start, Play, Win and
// Menu are ever set; the others keep their numbers.
enum class MatchPhase : std::int32_t { Start = 0, Play = 1, EnemyFly = 2, PlayerFly = 3, Lose = 4, Win = 5, Menu = 6 };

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

    // The phase: the match flow and the lesson set it, everyone else reads it.
    MatchPhase Phase() const { return phase_; }
    void SetPhase(MatchPhase phase) { phase_ = phase; }
    // The winner is named: the leaderboard is final.
    bool Won() const { return phase_ == MatchPhase::Win; }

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
    // The winner as the `Won` event named it (once): its slot (-1 before) and its score.
    int WinnerSlot() const { return winnerSlot_; }
    int WinnerPoints() const { return winnerPoints_; }

private:
    MatchRules rules_;
    MatchPhase phase_ = MatchPhase::Start;
    std::vector<MatchEvent> events_;
    std::uint64_t eventsFrame_ = 0;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextHandle_ = 1;
    int dispatching_ = 0;
    int knockOuts_ = 0;
    int pointsMoved_ = 0;
    int winnerSlot_ = -1;
    int winnerPoints_ = 0;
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
