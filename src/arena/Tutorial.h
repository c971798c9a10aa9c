#pragma once
#include <array>
#include <string>

#include "arena/Match.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

class Collider;
class EnemyMain;

// The lesson's words, as the scene builder gives them: each step's instruction, and the hint
// under it on a touch screen and with mouse and keys (empty: none).
struct TutorialLines {
    static constexpr int kSteps = 6;
    std::array<std::string, kSteps> instruction, hintTouch, hintDesk;
    // The hint of a step (one below 0 is step 0; one past the last, none).
    const std::string& Hint(int step, bool touchScreen) const;
};

// The guide of the tutorial arena: one instruction line leads the player through riding,
// smashing props, finding an opponent and striking it, then offers the finish button. It
// freezes (Menu) and releases (Start) the match through the match controller's state.
class Tutorial : public Cloneable<Tutorial, Behaviour> {
public:
    Ref<TextLabel> upperText;
    // The line under the instruction: how to do it on this device, and what ends the step.
    Ref<TextLabel> hintText;

private:
    Ref<Button> button;

public:
    int tutorialStep = 0;

private:
    Ref<EnemyMain> enemyMain;

public:
    // The scene the finish button goes on to, by name; the scene builder sets it.
    std::string nextScene = "Arena";
    ObjectRef arrowImage;
    ObjectRef wayImage;
    // While set, the opponents and their leaderboard row are out of the arena (the first steps).
    bool opponentsHidden = false;

    void Update() override;
    void OnTriggerExit(Collider& other) override;

    // Applies the step already stored in tutorialStep; the argument is not read.
    virtual void TutorialStep(int _step);
    void ButtonDown();
    void HideOpponents(bool hide);

    // The scene builder's hand on the two private references.
    void SetSceneReferences(Ref<Button> finishButton, Ref<EnemyMain> tutorialRider) {
        button = finishButton;
        enemyMain = tutorialRider;
    }
    const Ref<Button>& FinishButton() const { return button; }

    // What the guide says at each step.
    TutorialLines lines;

    void Refs(RefVisitor& v) override { VisitRefs(v, upperText, hintText, button, enemyMain, arrowImage, wayImage); }

private:
    bool startedUp_ = false;

private:
    void StartUp();
    // The match tells the guide: an opponent knocked off ends the striking lesson.
    void Heard(const MatchEvent& event);
    Routine WaitBeforeWinShow(float timer);
    void ShowInstruction(const std::string& text);
    void ShowHint(int step);
    void ShowFinalScreen();
};

}  // namespace tiltyard
