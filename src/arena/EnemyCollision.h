#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

class EnemyMain;

// The contact test on a rider's hit volume. Only the hit volume carries it, so
// switching that collider off at the first hit silences the rider.
class EnemyCollision : public Cloneable<EnemyCollision, Behaviour> {
public:
    Ref<EnemyMain> enemyMain;

    void BeforeFirstFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void Refs(RefVisitor& v) override { VisitRefs(v, enemyMain); }
};

}  // namespace tiltyard
