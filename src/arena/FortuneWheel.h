#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"

namespace tiltyard {

// The upgrade wheel's sensor: remembers the tagged sector that touched it last. It also turns
// the wheel (a few whole turns, slowing down) so that it comes to rest with the sector of the
// upgrade just applied under the sensor.
class FortuneWheel : public Cloneable<FortuneWheel, Behaviour>, public Singleton<FortuneWheel> {
public:
    int lastValue = 0;
    // The turning wheel: its children are the sectors, tagged "MoveSpeed", "AttackRange" and
    // "WeaponSize".
    ObjectRef wheel;
    float spinSeconds = 1.2f;
    int spinTurns = 3;

    void OnCreate() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    // Starts the turn that ends on the sector of upgrade `code` (1 speed, 2 range, 3 lance,
    // the numbering of lastValue); another code leaves the wheel as it is.
    void SpinTo(int code);
    // The wheel's turn, degrees about the screen's normal, at rest once the spin is over.
    float TargetDegrees() const { return targetDegrees_; }

    void Refs(RefVisitor& v) override { VisitRefs(v, wheel); }

private:
    void Turn(float degrees);
    float startDegrees_ = 0, targetDegrees_ = 0, elapsed_ = 0;
    bool spinning_ = false;
};

}  // namespace tiltyard
