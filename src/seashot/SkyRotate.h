#pragma once
#include "engine/Behaviour.h"

namespace tiltyard {

// Spins the sky slowly about its own z axis.
class SkyRotate : public Cloneable<SkyRotate, Behaviour> {
public:
    float rotateSpeed = 0.1f;  // degrees per second
    bool rotate = false;

    void FixedUpdate() override;
};

}  // namespace tiltyard
