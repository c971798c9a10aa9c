#pragma once
#include <string>

#include "content/RiderAnimations.h"
#include "core/Math.h"
#include "engine/Scene.h"

namespace tiltyard {
class EnemyMain;
class PhysicsWorld;
}

namespace tiltyard::content {

// Feather colours of a mount; riders differ by their own colour on top of these.
enum class MountBreed { White, Brown, Black };

struct RiderLook {
    std::string name;  // the rider root's object name
    Rgba nameColor;
    MountBreed breed = MountBreed::White;
    float speed = 8;
    float distanceTargeting = 10;
    bool isThisPlayer = false;
    // The player's chosen looks (indices into the looks tables; content/RiderLooks.h). Only
    // colours and a pennant: nothing here changes how a rider plays.
    int coat = -1;  // -1: the breed's own feathers
    int lanceColour = 0;
    int pennant = 0;
};

// Sizes every rider shares, in world units, measured from the mount's root (which rides at
// height 1, so the feet touch the ground at 0).
struct RiderMeasures {
    static constexpr float kLanceReach = 2.8f;     // tip ahead of the grip
    static constexpr float kLanceButt = 0.4f;      // butt behind the grip
    static constexpr float kLanceRadius = 0.12f;   // hit radius of the lance
    static constexpr float kLabelHeight = 3.1f;    // name label above the mount root
    static constexpr float kRingLift = -0.93f;     // the range ring just above the ground
};

// A rider's physics layers: the ragdoll's bones, its lance, and the mount with its two volumes.
// The arena lets a ragdoll pass through ragdolls, lances and mounts (ArenaLayers): riding, its
// bones would only meet its own rider's parts, and no behaviour listens for a bone; thrown, a limb
// may cross the body or a mount, unseen in a tumble this short. The ground and the fence still
// stop it, and a lance still meets the hit volumes.
inline constexpr int kRagdollLayer = 8;
inline constexpr int kLanceLayer = 9;
inline constexpr int kMountLayer = 10;
void ArenaLayers(PhysicsWorld& world);

// The mount's model alone (torso, wings, head, legs in the look's colours) under `root`, whose
// position is the mount's root at riding height; the start scene shows it without a rider.
MountRig BuildMountModel(SceneObject& root, const RiderLook& look);

// One rider with the layout the rider behaviours expect:
//   root = mount `chicken` (EnemyMain, kinematic body, mount animation, aim line; tagged
//          "Player" for the player's rider, "Enemy" for bots)
//   ├ ChickenBody  trigger volume for props and the fence (ChikenCollision), tagged "Enemy"
//   ├ Torso        the mount's body, wings, tail and saddle; neck and head under it
//   │ └ Rider      `player`: the ragdoll's pelvis with the body animation and StopAnim;
//   │              chest, head, arms and legs below it, the lance `sword` in the right hand;
//   │              the bones on kRagdollLayer, the lance on kLanceLayer, the rest on kMountLayer
//   ├ LegLeft, LegRight
//   ├ HitVolume    `mainCollider`, the only object with EnemyCollision
//   ├ NameHolder   turned to the camera (RotateToCamera), holding the world name label
//   └ RangeRing    `circleParrent`, a ring sprite as wide as the attack range
// The rider is a template (cloned by the roster) or, with asTemplate false, a live rider.
EnemyMain& BuildRider(Scene& scene, const RiderLook& look, bool asTemplate, Vec3 position = {0, 1, 0}, Quat rotation = {});

}  // namespace tiltyard::content
