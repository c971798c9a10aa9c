#pragma once
#include "core/Math.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace tiltyard {

class Rigidbody;

enum class JointKind { ConeTwist, Hinge };

// Joins the Rigidbody on this object to `connectedBody` (a ragdoll's shoulders, hips, neck are
// cone-twist joints; elbows and knees hinges). The anchor is in this object's local space.
class Joint : public Cloneable<Joint> {
public:
    JointKind kind = JointKind::ConeTwist;
    Ref<Rigidbody> connectedBody;
    Vec3 anchor;
    Vec3 axis = Vec3::Right();  // hinge axis, twist axis of a cone
    float swingLimit = 45;      // degrees, cone-twist
    float twistLimit = 30;      // degrees, cone-twist
    float lowLimit = -90;       // degrees, hinge
    float highLimit = 0;        // degrees, hinge

    Joint() = default;
    Joint(const Joint&) = default;
    ~Joint() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, connectedBody); }
    // Switched off, the joint kept its entry in the world (its constraint's memory with it):
    // renewed, it takes them over.
    void Renew(const Component& original) override;

    void* physicsHandle = nullptr;

protected:
    void OnLiveChanged(bool live) override;
    // A copy starts outside any world; a renewed joint keeps the entry it had.
    void OnAttached() override;
    // A spare's joint gets its entry now, switched off.
    void OnMadeSpare(const Component& original) override;
};

}  // namespace tiltyard
