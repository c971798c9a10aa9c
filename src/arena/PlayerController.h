#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/ui/TextLabel.h"
#include "arena/Match.h"
#include "engine/Texts.h"

namespace tiltyard {

class EnemyMain;
class Tutorial;

// The match controller of an arena scene: the match's flow, the player's upgrade wheel and kill
// streak banners.
class PlayerController : public Cloneable<PlayerController, Behaviour>, public Singleton<PlayerController> {
public:
    using GameState = MatchPhase;

    // `gameState` under its old name: the current match's phase, read and set through it (kept
    // here only while no match runs).
    class Phase {
    public:
        operator GameState() const {
            const Match* match = Match::Current();
            return match ? match->Phase() : alone_;
        }
        Phase& operator=(GameState phase) {
            if (Match* match = Match::Current()) match->SetPhase(phase);
            alone_ = phase;
            return *this;
        }

    private:
        GameState alone_ = GameState::Start;
    };

    ObjectRef winPopup;
    ObjectRef revive;
    ObjectRef skillsPopUp;
    Ref<TextLabel> skillText;
    Ref<TextLabel> text;
    std::vector<ObjectRef> killsText;
    Phase gameState;
    // Seconds from the player's knock-out to the revive pop-up.
    float playerReviveTimer = 1.5f;
    Ref<EnemyMain> playerMain;
    // Where Restart and NextLevel go, by scene name; the scene builder sets them.
    std::string menuScene = "StartScene";
    std::string nextScene = "Arena";

private:
    RoutineHandle coroutine;

public:
    Ref<Tutorial> tutorial;

    void OnCreate() override;
    void BeforeFirstFrame() override;

    // Match flow
    void Winner();
    // Under rules that end on the last rider mounted: names the winner once one is left.
    void CheckLastMounted();
    void Revive();
    void ReviveClick();
    void Restart();
    void NextLevel();

    // Upgrades and kill streaks
    void ShowSkills();
    void IncreaseSpeed(float percent);
    void IncreaseAttackRange(float percent);
    void IncreaseWeaponLenght(float percent);
    void MegaKill(int k);
    // What the controller does when the match tells it: a streak's banner, the player's
    // rider revived.
    void Heard(const MatchEvent& event);
    bool SkillsRunning() const { return static_cast<bool>(coroutine); }

    // True while the match runs (Start or Play): the riders act only then.
    bool Running() const { return gameState == GameState::Start || gameState == GameState::Play; }
    static const char* StateName(GameState state);
    // Once the winner is named the leaderboard is final: no strike, hit, smash or transfer.
    static bool MatchWon() { return Instance() && Instance()->gameState == GameState::Win; }

    void Refs(RefVisitor& v) override;

private:
    // Listens to the current match once (its generation, 0 for none yet).
    void FollowMatch();
    std::uint64_t followedMatch_ = 0;
    Routine WaitBeforeWinShow(float timer, std::string tex, Rgba color, ObjectRef object);
    Routine WaitBeforeHide(float timer, ObjectRef object);
    Routine WaitBeforeRevive(float timer);
    Routine RotateDumping(float time);
    void Announce(const std::string& message);
};

}  // namespace tiltyard
