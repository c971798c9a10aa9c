#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

// A collision volume. It belongs to the nearest Rigidbody on its object or its ancestors; with
// none it is static and still follows its transform when moved. A trigger reports overlaps
// (enter/leave) instead of colliding.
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

    // Engine-side state, owned by the physics world.
    void* physicsHandle = nullptr;

protected:
    void OnLiveChanged(bool live) override;
    // A copy starts outside any world.
    void OnAttached() override;

private:
    bool trigger_ = false;
};

}  // namespace tiltyard
