/*
 * Each frame, sets the skip button's visibility from the tutorial's step and finish button,
 * calling SetActive only when the wanted state differs from the current one.
 */
#include "hud/TutorialSkip.h"

#include "arena/Tutorial.h"
#include "engine/SceneObject.h"

namespace tiltyard {

void TutorialSkip::Update() {
    const Tutorial* guide = tutorial.Get();
    SceneObject* skip = skipButton.Get();
    if (!guide || !skip) return;
    const Button* finish = guide->FinishButton().Get();
    const bool shown = Offered(guide->tutorialStep, finish && finish->Object().activeInHierarchy());
    if (skip->activeSelf() != shown) skip->SetActive(shown);
}

}  // namespace tiltyard
