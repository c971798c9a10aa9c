#include "seashot/SmoothFollow.h"

#include <cmath>

#include "core/Math.h"
#include "engine/Time.h"

namespace tiltyard {
namespace {
// The shortest turn that takes direction `from` onto direction `to`.
Quat TurnBetween(Vec3 from, Vec3 to) {
    const Vec3 a = Normalized(from), b = Normalized(to);
    const float cosine = Dot(a, b);
    if (cosine > 0.999999f) return Quat::Identity();
    if (cosine < -0.999999f) {
        // Opposite: any axis square to `a` does; prefer one in the horizontal plane.
        Vec3 axis = Cross(a, Vec3::Forward());
        if (axis.SquaredLength() < 1e-6f) axis = Cross(a, Vec3::Right());
        return Quat::AxisAngle(axis, 180);
    }
    return Quat::AxisAngle(Cross(a, b), std::acos(cosine) * 180.0f / 3.14159265358979323846f);
}

// Forward along `forward`, with `up` as up: world up's facing rotation carried into `up`'s frame.
Quat LookRotation(Vec3 forward, Vec3 up, Quat keep) {
    const Quat tilt = TurnBetween(Vec3::Up(), up);
    return (tilt * FacingRotation(tilt.Inverse() * forward, tilt.Inverse() * keep)).Normalized();
}
}  // namespace

void SmoothFollow::FixedUpdate() {
    const SceneObject* followed = target.Get();
    if (!followed) return;
    const Transform& t = followed->transform();
    Transform& self = GetTransform();
    const float dt = FrameDelta();

    const Vec3 wanted = t.TransformPoint({0, height, followBehind ? -distance : distance});
    self.SetPosition(Blend(self.Position(), wanted, dt * damping));

    const Vec3 targetUp = t.Rotation() * Vec3::Up();
    const Quat look = LookRotation(t.Position() - self.Position(), targetUp, self.Rotation());
    self.SetRotation(smoothRotation ? SphericalBlend(self.Rotation(), look, dt * rotationDamping) : look);
}

}  // namespace tiltyard
