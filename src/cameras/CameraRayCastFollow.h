/*
 * Adds to the inherited OrbitBehindRig behaviour only a singleton instance, registered on
 * creation.
 */
#pragma once
#include "cameras/OrbitBehindRig.h"
#include "engine/Singleton.h"

namespace tiltyard {

class CameraRayCastFollow : public OrbitBehindRig<CameraRayCastFollow>, public Singleton<CameraRayCastFollow> {
public:
    void OnCreate() override { SetInstance(this); }
};

}  // namespace tiltyard
