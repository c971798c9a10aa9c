#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

class EnemyMain;

// A stand-alone wandering driver for a rider's mount, independent of the rider's own wandering.
class BotAI : public Cloneable<BotAI, Behaviour> {
public:
    Ref<EnemyMain> enemyMain;
    ObjectRef chicken;
    float movingSpeed = 5;
    float movingTimer = 4;
    float timer = 0;
    float distance = 0;
    bool nowMoving = false;
    Vec3 V3newPos;

    void OnCreate() override;
    void BeforeFirstFrame() override;
    void FixedUpdate() override;
    void NewPoint();

    void Refs(RefVisitor& v) override { VisitRefs(v, enemyMain, chicken); }
};

}  // namespace tiltyard
