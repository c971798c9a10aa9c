#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

// A capsule moved by Move(): collides with solid colliders and slides along them.
class CharacterController : public Cloneable<CharacterController> {
public:
    float radius = 0.5f;
    float height = 2;
    Vec3 center{0, 1, 0};
    float stepOffset = 0.3f;
    float slopeLimit = 45;  // degrees
    float skinWidth = 0.02f;

    // Moves by `motion` (world units, this call), sliding along walls; updates isGrounded.
    void Move(Vec3 motion);
    bool isGrounded() const { return grounded_; }
    Vec3 Velocity() const { return velocity_; }
    bool PlacementReachesPlay() const override { return true; }

    void* physicsHandle = nullptr;

protected:
    void OnLiveChanged(bool live) override;
    // A copy starts outside any world.
    void OnAttached() override { physicsHandle = nullptr; }

private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    float groundHeight_ = 0;  // the surface it stood on after the last Move
    Vec3 movedTo_;            // where the last Move left it
    Vec3 velocity_;
};

}  // namespace tiltyard
