/*
 * Turns named animation events into changes of the Animator's speed or the switching off of the
 * rider's sword.
 */
#pragma once
#include <string_view>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

class EnemyMain;

// Receives the rider body's animation events.
class StopAnim : public Cloneable<StopAnim, Behaviour> {
public:
    // Found on this object itself, while enemyMain is searched for through its parents.
    Ref<Animator> animator;
    Ref<EnemyMain> enemyMain;

    void AnimSlow();
    void AnimHury();
    void FinishAttack();
    void WaikUp();

    void BeforeFirstFrame() override;
    bool OnAnimationEvent(std::string_view name) override;
    void Refs(RefVisitor& v) override { VisitRefs(v, animator, enemyMain); }
};

}  // namespace tiltyard
