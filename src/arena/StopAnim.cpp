/*
 * Looks up its components before the first frame, then answers animation events by name. A missing
 * Animator or rider makes an event do nothing, yet it still counts as handled.
 */
#include "arena/StopAnim.h"

#include "arena/EnemyMain.h"

namespace tiltyard {

void StopAnim::BeforeFirstFrame() {
    animator = Object().GetComponent<Animator>();
    enemyMain = Object().GetComponentInParent<EnemyMain>();
}

void StopAnim::AnimSlow() {
    if (animator) animator->speed = 0.1f;
}

void StopAnim::AnimHury() {
    if (animator) animator->speed = 1;
}

void StopAnim::FinishAttack() {
    if (enemyMain && enemyMain->sword) enemyMain->sword->SetEnabled(false);
}

void StopAnim::WaikUp() {}

// Returns false only for a name outside these four; WaikUp returns true although its handler is
// empty.
bool StopAnim::OnAnimationEvent(std::string_view name) {
    if (name == "AnimSlow") {
        AnimSlow();
    } else if (name == "AnimHury") {
        AnimHury();
    } else if (name == "FinishAttack") {
        FinishAttack();
    } else if (name == "WaikUp") {
        WaikUp();
    } else {
        return false;
    }
    return true;
}

}  // namespace tiltyard
