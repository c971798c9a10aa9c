/*
 * Gives the orbit-behind camera one shared instance, registered when the component is created.
 */
#pragma once
#include "cameras/OrbitBehindRig.h"
#include "engine/Singleton.h"

namespace tiltyard {

class SmoothFollowing : public OrbitBehindRig<SmoothFollowing>, public Singleton<SmoothFollowing> {
public:
    void OnCreate() override { SetInstance(this); }
};

}  // namespace tiltyard
