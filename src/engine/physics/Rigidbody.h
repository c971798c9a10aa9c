#pragma once
#include <cstdint>

#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

enum class ForceMode { Force, Impulse };

// A physics body. Kinematic bodies follow their transforms; simulated ones are moved by the
// world, which writes their placement back after each step.
class Rigidbody : public Cloneable<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;

    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    bool useGravity() const { return gravity_; }
    void SetUseGravity(bool gravity);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    // A body out of the world meets nothing and costs a step nothing, yet stays registered with
    // its colliders and joints (their rest frames are taken as if it were in); switched back
    // in, it starts from its object's placement at rest.
    bool inWorld() const { return inWorld_; }
    void SetInWorld(bool inWorld);
    // How many times any body went into or out of its world: what depends on that can tell it
    // is still as it was.
    static std::uint64_t InWorldChanges();
    bool PlacementReachesPlay() const override { return inWorld_; }

    void Sleep();
    bool IsSleeping() const;
    void WakeUp();

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `center` (lowered by `upwardsModifier` for the direction, which
    // adds lift), full strength at the centre falling off linearly to none at `radius`.
    // Impulse mode changes velocity by strength / mass at once; Force mode acts over one step.
    void AddExplosionForce(float strength, Vec3 center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Switched off, the body kept its entry in the world (its Bullet objects with it):
    // renewed, it takes them over.
    void Renew(const Component& original) override;

    void* physicsHandle = nullptr;

protected:
    void OnLiveChanged(bool live) override;
    // A copy starts outside any world; a renewed body keeps the entry it had.
    void OnAttached() override;
    // A spare's body gets its entry now, switched off, with room for the colliders that will join it.
    void OnMadeSpare(const Component& original) override;

private:
    bool kinematic_ = false;
    bool gravity_ = true;
    bool freezeRotation_ = false;
    bool inWorld_ = true;
};

}  // namespace tiltyard
