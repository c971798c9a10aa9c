#include "effects/DestroingObject.h"

#include <algorithm>

namespace tiltyard {

// Room for the pieces' rest places from the start: a burst's first use in play grows nothing.
void DestroingObject::OnCreate() { V3Trans.reserve(destroingObjectRbs.size()); }

void DestroingObject::OnEnable() {
    if (!readyReset) return;
    V3Trans.assign(destroingObjectRbs.size(), Vec3::Zero());
    for (std::size_t i = 0; i < destroingObjectRbs.size(); ++i)
        if (Rigidbody* piece = destroingObjectRbs[i].Get()) V3Trans[i] = piece->Object().transform().LocalPosition();
    StartRoutine(WaitBeforeHide(kShowSeconds));
}

void DestroingObject::OnDisable() {
    const std::size_t n = std::min(destroingObjectRbs.size(), V3Trans.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Rigidbody* piece = destroingObjectRbs[i].Get()) piece->Object().transform().SetLocalPosition(V3Trans[i]);
    readyReset = true;
}

Routine DestroingObject::WaitBeforeHide(float time) {
    co_await WaitForSeconds(time);
    Object().SetActive(false);
}

}  // namespace tiltyard
