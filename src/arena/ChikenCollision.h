#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

class EnemyMain;

// A rider mount's trigger: the fence stops a bot, props and chests pay points and speed.
class ChikenCollision : public Cloneable<ChikenCollision, Behaviour> {
public:
    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;

    // The debris burst handed out for the latest smash.
    SceneObject* LastDebris() const { return go.Get(); }

    void Refs(RefVisitor& v) override { VisitRefs(v, enemyMain, go); }

private:
    Ref<EnemyMain> enemyMain;
    ObjectRef go;

    void SmashProp(SceneObject& prop, EnemyMain& rider);
    void SmashChest(SceneObject& chest, EnemyMain& rider);
};

}  // namespace tiltyard
