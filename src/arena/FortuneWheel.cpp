#include "arena/FortuneWheel.h"

#include "engine/SceneObject.h"
#include "engine/physics/Collider2D.h"

namespace tiltyard {

void FortuneWheel::OnCreate() { SetInstance(this); }

void FortuneWheel::OnTriggerEnter2D(Collider2D& other) {
    const SceneObject& sector = other.Object();
    if (sector.CompareTag("MoveSpeed")) {
        lastValue = 1;
    } else if (sector.CompareTag("AttackRange")) {
        lastValue = 2;
    } else if (sector.CompareTag("WeaponSize")) {
        lastValue = 3;
    }
}

}  // namespace tiltyard
