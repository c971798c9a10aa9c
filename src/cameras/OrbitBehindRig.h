#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace tiltyard {

// The orbit-behind camera shared by two rig classes: hangs `distance` behind the target's
// heading, easing the swing and the height, always looking at the target.
template <class Derived>
class OrbitBehindRig : public Cloneable<Derived, Behaviour> {
public:
    ObjectRef target;
    float distance = 10;
    float height = 5;
    float heightDamping = 2;
    float rotationDamping = 3;

    void ChangeTarget(const SceneObject* newTarget) { target = newTarget; }

    void LateUpdate() override {
        const SceneObject* followed = target.Get();
        if (!followed) return;
        Transform& self = this->GetTransform();
        const Vec3 at = followed->transform().Position();
        const float dt = FrameDelta();

        const float yaw = BlendAngle(self.Rotation().YawDegrees(), followed->transform().Rotation().YawDegrees(),
                                     rotationDamping * dt);
        const float y = Blend(self.Position().y, at.y + height, heightDamping * dt);
        Vec3 position = at - Quat::AxisAngle(Vec3::Up(), yaw) * Vec3::Forward() * distance;
        position.y = y;
        self.SetPosition(position);
        self.SetRotation(FacingRotation(at - position, self.Rotation()));
    }

    void Refs(RefVisitor& v) override { VisitRefs(v, target); }
};

}  // namespace tiltyard
