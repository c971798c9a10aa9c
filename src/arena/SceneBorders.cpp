#include "arena/SceneBorders.h"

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

}  // namespace tiltyard
