#include "arena/Tutorial.h"

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/physics/Collider.h"
#include "arena/Scores.h"

namespace tiltyard {
namespace {
using GameState = PlayerController::GameState;

void SetState(GameState state) {
    if (PlayerController::Instance())
        if (Match* match = Match::Current()) match->SetPhase(state);
}

}  // namespace

// The start-up runs as the first thing of the first frame, once every object's own
// before-first-frame set-up is done (the roster complete, the indicator markers built). The
// tutorial's updates run before the riders', so the touch that releases the frozen start also
// reaches the player's rider in the same frame and the rider rides while the finger is held.
// Opponents leave the arena while the first steps are taught, and with them the first
// leaderboard row; the indicator panel reads opponentsHidden and hides their markers.
void Tutorial::HideOpponents(bool hide) {
    opponentsHidden = hide;
    if (Scores* scores = Scores::Instance()) scores->HideScores(hide, 1);
    EnemysList* roster = EnemysList::Instance();
    if (!roster) return;
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
        EnemyMain* rider = ref.Get();
        if (!rider || rider->isThisPlayer) continue;
        rider->Object().SetActive(!hide);
        if (!hide) rider->HorseAnimator(true, 0);
    }
}

void Tutorial::StartUp() {
    startedUp_ = true;
    // Through a reference, not this object: a copy of the guide must not be told.
    if (Match* match = Match::Current()) {
        const Ref<Tutorial> self(this);
        match->Listen([self](const MatchEvent& e) {
            if (Tutorial* guide = self.Get()) guide->Heard(e);
        });
    }
    const bool frozen = Match::CurrentRules().frozenOpponents;
    if (EnemysList* roster = EnemysList::Instance()) {
        for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
            EnemyMain* rider = ref.Get();
            if (!rider) continue;
            if (!rider->isThisPlayer && frozen) {
                // Opponents stand still and target nobody until they are needed.
                rider->distanceTargeting = 0;
                rider->nowMoving = false;
            }
            rider->HorseAnimator(true, 0);
        }
    }
    TutorialStep(tutorialStep);
}

void Tutorial::Heard(const MatchEvent& event) {
    if (event.kind != MatchEvent::Kind::KnockedOut || event.isThisPlayer || !Object().activeInHierarchy()) return;
    tutorialStep = 4;
    TutorialStep(4);
}

void Tutorial::TutorialStep(int /*_step*/) {
    if (tutorialStep <= 0) {
        HideOpponents(true);
        ShowInstruction(lines.instruction[0]);
        ShowHint(0);
        SetState(GameState::Menu);
    } else if (tutorialStep == 2) {
        HideOpponents(false);
        ShowInstruction(lines.instruction[2]);
        ShowHint(2);
        if (EnemyMain* rider = enemyMain.Get())
            if (SceneObject* ring = rider->circleParrent.Get()) ring->SetActive(true);
        SetState(GameState::Start);
    } else if (tutorialStep == 3) {
        ShowInstruction(lines.instruction[3]);
        ShowHint(3);
        SetState(GameState::Start);
    } else if (tutorialStep == 4) {
        ShowHint(4);
        SetState(GameState::Menu);
        StartRoutine(WaitBeforeWinShow(3));
    } else if (tutorialStep == 5) {
        ShowFinalScreen();
    }
    // Step 1 is the zone check's work; steps past 5 do nothing.
}

void Tutorial::Update() {
    if (!startedUp_) StartUp();
    if (Input().PointerDown() && tutorialStep == 0) SetState(GameState::Start);
    if (tutorialStep == 2) {
        EnemyMain* rider = enemyMain.Get();
        if (rider && rider->canAttack) {
            tutorialStep = 3;
            TutorialStep(tutorialStep);
        }
    }
}

void Tutorial::OnTriggerExit(Collider& other) {
    if (!other.Object().CompareTag("Enemy") || tutorialStep != 0) return;
    if (TextLabel* label = upperText.Get()) label->text = lines.instruction[1];
    ShowHint(1);
    if (SceneObject* way = wayImage.Get()) way->SetActive(false);
    tutorialStep = 1;
    SetState(GameState::Start);
}

void Tutorial::ButtonDown() {
    GameSettings().SetInt("tutorial", 3);
    Runtime::Current().LoadScene(nextScene);
}

Routine Tutorial::WaitBeforeWinShow(float timer) {
    co_await WaitForSeconds(timer);
    ShowFinalScreen();
}

void Tutorial::ShowInstruction(const std::string& text) {
    if (TextLabel* label = upperText.Get()) {
        label->text = text;
        label->SetEnabled(true);
    }
}

const std::string& TutorialLines::Hint(int step, bool touchScreen) const {
    static const std::string none;
    const int i = step < 0 ? 0 : step;
    if (i >= kSteps) return none;
    return touchScreen ? hintTouch[static_cast<std::size_t>(i)] : hintDesk[static_cast<std::size_t>(i)];
}

void Tutorial::ShowHint(int step) {
    TextLabel* label = hintText.Get();
    if (!label) return;
    label->text = lines.Hint(step, Input().touchScreen);
    label->SetEnabled(!label->text.empty());
}

void Tutorial::ShowFinalScreen() {
    ShowInstruction(lines.instruction[5]);
    ShowHint(5);
    if (Button* finish = button.Get()) finish->Object().SetActive(true);
    SetState(GameState::Menu);
}

}  // namespace tiltyard
