#pragma once
#include "engine/Animator.h"
#include "engine/SceneObject.h"

namespace tiltyard::content {

// The parts of a mount that its clips move.
struct MountRig {
    SceneObject* torso = nullptr;
    SceneObject* head = nullptr;
    SceneObject* leftLeg = nullptr;
    SceneObject* rightLeg = nullptr;
};

// The parts of a rider body that its clips move.
struct BodyRig {
    SceneObject* chest = nullptr;
    SceneObject* head = nullptr;
    SceneObject* leftUpperArm = nullptr;
    SceneObject* rightUpperArm = nullptr;
    SceneObject* lanceGrip = nullptr;
};

// States of the mount's controller, in clip order.
enum MountState { kMountStand = 0, kMountRun = 1, kMountGraze = 2 };
// States of the rider body's controller, in clip order.
enum BodyState { kBodyRide = 0, kBodyStrike = 1 };

// Float "Speed_f" above 0.5 runs, bool "Eat_b" grazes, neither stands.
Animator& AddMountAnimator(SceneObject& mount, const MountRig& rig);
// Trigger "attack" plays the strike, which lowers the lance and sends the rider's strike events.
Animator& AddBodyAnimator(SceneObject& body, const BodyRig& rig);

// Clip times of the strike's events, for tests and for tuning against the lance window.
struct StrikeTiming {
    static constexpr float kLowered = 0.12f;   // AnimSlow: the lance is down, time slows
    static constexpr float kHurry = 0.17f;     // AnimHury: back to full speed
    static constexpr float kFinish = 0.30f;    // FinishAttack: the lance goes cold
    static constexpr float kWakeUp = 0.58f;    // WaikUp: the rider sits up again
    static constexpr float kLength = 0.62f;
};

}  // namespace tiltyard::content
