#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule, Plane };

// A collision volume. It belongs to the nearest Rigidbody on its object or its ancestors; with
// none it is static and still follows its transform when moved. A trigger reports overlaps
// (enter/leave) instead of colliding.
//
// A plane is an unbounded floor through the centre, facing the object's up (+y), for what
// simulates to land on: far cheaper for a tumbling body than a big box. Only simulated bodies and
// characters meet it (no trigger reports it, nor it a trigger), and it is never part of a body.
class Collider : public Cloneable<Collider> {
public:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;
    ColliderShape shape = ColliderShape::Box;
    Vec3 center;
    Vec3 size = Vec3::One();  // box extent
    float radius = 0.5f;      // sphere, capsule
    float height = 2;         // capsule, end to end
    int axis = 1;             // capsule axis: 0 x, 1 y, 2 z

    bool isTrigger() const { return trigger_; }
    void SetTrigger(bool trigger);

    // Box collider sized to the object's mesh bounds (the MeshRenderer's), added at run time.
    static Collider& AddFittedBox(class SceneObject& object);

    Rigidbody* AttachedBody() const;
    // Static, or on a body in the world; switched off or not, as it may come on.
    bool PlacementReachesPlay() const override;

    // Switched off, the collider kept its entry in the world (its Bullet objects with it):
    // renewed, it takes them over.
    void Renew(const Component& original) override;

    // Engine-side state, owned by the physics world.
    void* physicsHandle = nullptr;

protected:
    void OnLiveChanged(bool live) override;
    // A copy starts outside any world; a renewed collider keeps the entry it had.
    void OnAttached() override;
    // A spare's collider gets its entry in the world now, switched off (a spare with physics
    // will need the world, so the scene makes it if it has none yet).
    void OnMadeSpare(const Component& original) override;

private:
    bool trigger_ = false;
};

}  // namespace tiltyard
