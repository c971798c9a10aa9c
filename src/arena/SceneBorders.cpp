/*
 * Draws random floor points between two corner objects, using the instance that OnCreate
 * registers.
 */
#include "arena/SceneBorders.h"

#include "core/Random.h"

namespace tiltyard {

void SceneBorders::OnCreate() { SetInstance(this); }

Vec3 SceneBorders::Min() const {
    const SceneObject* o = leftDownBorder.Get();
    return o ? o->transform().Position() : Vec3::Zero();
}

Vec3 SceneBorders::Max() const {
    const SceneObject* o = rightUpBoarder.Get();
    return o ? o->transform().Position() : Vec3::Zero();
}

Vec3 SceneBorders::RandomFloorPoint() {
    const SceneBorders* borders = Instance();
    const Vec3 lo = borders ? borders->Min() : Vec3::Zero();
    const Vec3 hi = borders ? borders->Max() : Vec3::Zero();
    const float x = RandomFloat(lo.x, hi.x);
    const float z = RandomFloat(lo.z, hi.z);
    // The height is fixed at 1; the y of the corner objects plays no part in the result.
    return {x, 1, z};
}

}  // namespace tiltyard
