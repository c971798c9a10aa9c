#pragma once
#include "engine/Behaviour.h"

namespace tiltyard {

// Carries its object along world +z at a steady speed, one physics step at a time.
class FlyForward : public Cloneable<FlyForward, Behaviour> {
public:
    float speed = 8;  // units per second

    void FixedUpdate() override;
};

}  // namespace tiltyard
