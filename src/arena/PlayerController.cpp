/*
 * Runs the player's side of a match: its start, the result, the revive offer, the upgrade wheel
 * and the streak banners. It listens to the current Match, and Heard turns Streak and Revived
 * events into a banner or a return to play. Winner goes the other way: it picks the slot by the
 * rules, adds the Won event and shows the result after a short wait. The timed steps are routines,
 * and what they find after a wait may differ from when they began, so some check the state again.
 */
#include "arena/PlayerController.h"

#include "arena/FortuneWheel.h"

#include <algorithm>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Scores.h"
#include "cameras/CameraFollow.h"
#include "core/Random.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "arena/Tutorial.h"
#include "engine/Texts.h"

namespace tiltyard {
namespace {
// An unset or vanished object is passed over, so a scene may leave out popups and banners.
void Show(const ObjectRef& object, bool shown) {
    if (SceneObject* o = object.Get()) o->SetActive(shown);
}
bool Shown(const ObjectRef& object) {
    // Reads the object's own flag, not whether its parents are active.
    const SceneObject* o = object.Get();
    return o && o->activeSelf();
}
}  // namespace

void PlayerController::Refs(RefVisitor& v) {
    VisitRefs(v, winPopup, revive, skillsPopUp, skillText, text, killsText, playerMain, tutorial);
}

const char* PlayerController::StateName(GameState state) {
    switch (state) {
        case GameState::Start: return "Start";
        case GameState::Play: return "Play";
        case GameState::EnemyFly: return "EnemyFly";
        case GameState::PlayerFly: return "PlayerFly";
        case GameState::Lose: return "Lose";
        case GameState::Win: return "Win";
        case GameState::Menu: return "Menu";
    }
    return "Unknown";
}

// --- Match flow ---

void PlayerController::OnCreate() {
    if (skillText) skillText->color = skillText->color.WithAlpha(1);
    Show(skillsPopUp, false);
    Time().targetFrameRate = 60;
    Input().multiTouchEnabled = false;
    gameState = GameState::Start;
    SetInstance(this);
    FollowMatch();
    Show(winPopup, false);
    Show(revive, false);
    for (auto& banner : killsText) Show(banner, false);
}

void PlayerController::FollowMatch() {
    Match* match = Match::Current();
    // Called both at creation and before the first frame, since a match may begin between the two.
    // The remembered generation keeps one match from being listened to twice, which would show
    // each banner twice.
    if (!match || followedMatch_ == Match::Generation()) return;
    followedMatch_ = Match::Generation();
    // Through the instance, not this object: a copy of the controller must not be told.
    match->Listen([](const MatchEvent& e) {
        if (PlayerController* controller = Instance()) controller->Heard(e);
    });
}

void PlayerController::Heard(const MatchEvent& event) {
    switch (event.kind) {
        case MatchEvent::Kind::Streak: MegaKill(event.points); break;
        case MatchEvent::Kind::Revived:
            if (EnemysList* roster = EnemysList::Instance();
                roster && event.slot >= 0 && event.slot < static_cast<int>(roster->enemyMainList.size()))
                playerMain = roster->enemyMainList[static_cast<std::size_t>(event.slot)];
            gameState = GameState::Play;
            break;
        default: break;
    }
}

void PlayerController::BeforeFirstFrame() {
    FollowMatch();
    CameraFollow* camera = CameraFollow::Instance();
    SceneObject* followed = camera ? camera->player.Get() : nullptr;
    // The player's rider is found through the object the camera follows; with no camera or nothing
    // followed, playerMain keeps its value.
    if (followed) playerMain = followed->GetComponentInChildren<EnemyMain>();
}

void PlayerController::Winner() {
    // Under a lesson's rules the target ends a step, never the match.
    if (Match::CurrentRules().targetEndsStep) {
        if (Scores* board = Scores::Instance()) board->StepTargetReached();
        return;
    }
    // A match that ended on its last rider mounted is not ended again by the clock.
    if (gameState == GameState::Win) return;
    // Set before anything else happens, so a second call, from the clock or from CheckLastMounted,
    // returns above and the fanfare and the Won event are not repeated.
    gameState = GameState::Win;
    Audio().Play2D("fanfare");

    EnemysList* roster = EnemysList::Instance();
    if (!roster || roster->enemyMainList.empty()) return;
    std::vector<const RiderRecord*> records;
    // Empty references go in as null rather than being left out, so that positions in records stay
    // equal to roster slots.
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) records.push_back(ref.Get());
    const int slot = rules::WinnerSlot(Match::CurrentRules(), records);
    const EnemyMain* rider = roster->enemyMainList[static_cast<std::size_t>(slot)].Get();
    if (Match* match = Match::Current(); match && rider) {
        MatchEvent e = rider->Event(MatchEvent::Kind::Won);
        // Match keeps this number as the winner's points.
        e.points = rider->scores;
        match->Add(std::move(e));
    }
    // Name and colour are copied now, and the routine owns its copies, so the result does not
    // depend on the rider still being there after the wait.
    std::string tex = rider && rider->nameText ? rider->nameText->text : std::string();
    const Rgba color = rider ? rider->nameColor : Rgba::White();
    StartRoutine(WaitBeforeWinShow(0.1f, std::move(tex), color, winPopup));
}

// Does not look at endsOnLastMounted itself, so it is for callers that already know the match is
// decided this way.
void PlayerController::CheckLastMounted() {
    EnemysList* roster = EnemysList::Instance();
    if (!roster || gameState == GameState::Win) return;
    std::vector<const RiderRecord*> records;
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) records.push_back(ref.Get());
    // Zero counts as well as one: if the last two riders go out together, Winner still runs and
    // the rules pick the one that went out last.
    if (rules::Mounted(records) <= 1) Winner();
}

Routine PlayerController::WaitBeforeWinShow(float timer, std::string tex, Rgba color, ObjectRef object) {
    co_await WaitForSeconds(timer);
    // Nobody is revived into a finished match, whether or not the scene has a result label.
    if (Shown(revive)) Show(revive, false);
    if (TextLabel* label = text.Get()) {
        label->text = tex;
        label->color = color;
    }
    // The popup is shown even when there is no label to fill in.
    Show(object, true);
}

void PlayerController::Revive() { StartRoutine(WaitBeforeRevive(playerReviveTimer)); }

Routine PlayerController::WaitBeforeRevive(float timer) {
    co_await WaitForSeconds(timer);
    // The match may have been won during the wait, so the state is checked here and not in Revive.
    if (gameState != GameState::Win) Show(revive, true);
    // The sound follows the object's real state, so a scene without a revive popup stays silent.
    if (Shown(revive)) Audio().Play2D("revive");
}

// Leaves gameState alone: it returns to Play in Heard, when the Revived event arrives.
void PlayerController::ReviveClick() {
    Show(revive, false);
    EnemyMain* rider = playerMain.Get();
    EnemysList* roster = EnemysList::Instance();
    if (rider && roster) roster->RespawnPlayer(*rider);
}

void PlayerController::Restart() { Runtime::Current().LoadScene(menuScene); }
void PlayerController::NextLevel() { Runtime::Current().LoadScene(nextScene); }

Routine PlayerController::WaitBeforeHide(float timer, ObjectRef object) {
    co_await WaitForSeconds(timer);
    Show(object, false);
}

// --- Upgrades and kill streaks ---

void PlayerController::ShowSkills() {
    // The handle doubles as a busy flag: a call made while the wheel is showing gives no second
    // upgrade. RotateDumping clears it as its last step.
    if (coroutine) return;
    coroutine = StartRoutine(RotateDumping(Match::CurrentRules().wheelSeconds));
}

Routine PlayerController::RotateDumping(float time) {
    // The upper bound is excluded, so the draw is 1, 2 or 3.
    const Upgrade upgrade = rules::WheelUpgrade(RandomInt(1, 4));
    const int code = static_cast<int>(upgrade);
    // The upgrade is applied before the wheel appears; the spin only displays a choice already
    // made. Its number is also the sector code that SpinTo expects.
    switch (upgrade) {
        case Upgrade::MoveSpeed: IncreaseSpeed(5); break;
        case Upgrade::AttackRange: IncreaseAttackRange(5); break;
        default: IncreaseWeaponLenght(20); break;
    }
    if (FortuneWheel* wheel = FortuneWheel::Instance()) wheel->SpinTo(code);
    Show(skillsPopUp, true);
    Audio().Play2D("wheel");
    // With the default 1.5 seconds and the wheel's default spin of 1.2, the disc rests for 0.3
    // seconds before it is hidden. The tutorial's 0.1 hides it while it is still turning.
    co_await WaitForSeconds(time);
    Audio().Play2D("levelup");
    Show(skillsPopUp, false);
    coroutine = {};
}

// The amounts are the match's upgrade table; the percentages only name them.
void PlayerController::IncreaseSpeed(float /*percent*/) {
    if (EnemyMain* rider = playerMain.Get()) rider->TakeUpgrade(Upgrade::MoveSpeed, static_cast<int>(Upgrade::MoveSpeed));
    Announce(Tr("hud.levelUp.speed"));
}

void PlayerController::IncreaseWeaponLenght(float /*percent*/) {
    // The lance upgrade also needs the rider's sword to be set; without it the record is left
    // unchanged.
    if (EnemyMain* rider = playerMain.Get(); rider && rider->sword)
        rider->TakeUpgrade(Upgrade::WeaponLength, static_cast<int>(Upgrade::WeaponLength));
    Announce(Tr("hud.levelUp.lance"));
}

void PlayerController::IncreaseAttackRange(float /*percent*/) {
    if (EnemyMain* rider = playerMain.Get()) rider->TakeUpgrade(Upgrade::AttackRange, static_cast<int>(Upgrade::AttackRange));
    Announce(Tr("hud.levelUp.range"));
    // The camera moves by a fixed step, whatever range the rider has reached.
    if (CameraFollow* camera = CameraFollow::Instance()) camera->CameraMoveToUp(0.6f);
}

void PlayerController::Announce(const std::string& message) {
    // A tutorial takes the message over entirely: if it has no upperText the message is dropped,
    // not sent to skillText.
    if (Tutorial* guide = tutorial.Get()) {
        if (TextLabel* label = guide->upperText.Get()) {
            label->text = message;
            label->SetEnabled(true);
        }
    } else if (TextLabel* label = skillText.Get()) {
        label->text = message;
    }
}

void PlayerController::MegaKill(int k) {
    // Also protects the clamp below, whose upper bound would be -1 for an empty list.
    if (killsText.empty()) return;
    for (auto& banner : killsText) Show(banner, false);
    const int last = static_cast<int>(killsText.size()) - 1;
    // Banner numbers start at 1 and list positions at 0. With three banners, 1 shows the first and
    // 5 stays on the third.
    const int i = std::clamp(k - 1, 0, last);
    Show(killsText[i], true);
    Audio().Play2D("streak");
    StartRoutine(WaitBeforeHide(1.5f, killsText[i]));
}

}  // namespace tiltyard
