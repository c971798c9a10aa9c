#pragma once
#include "engine/Behaviour.h"
#include "engine/Singleton.h"

namespace tiltyard {

// The upgrade wheel's sensor: remembers the tagged sector that touched it last.
class FortuneWheel : public Cloneable<FortuneWheel, Behaviour>, public Singleton<FortuneWheel> {
public:
    int lastValue = 0;

    void OnCreate() override;
    void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace tiltyard
