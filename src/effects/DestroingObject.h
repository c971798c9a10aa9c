#pragma once
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

// A pooled debris burst: remembers where its pieces rest, hides itself after a while and
// puts the pieces back when it goes idle, so every use starts assembled.
class DestroingObject : public Cloneable<DestroingObject, Behaviour> {
public:
    static constexpr float kShowSeconds = 1.5f;

    std::vector<Ref<Rigidbody>> destroingObjectRbs;
    std::vector<Ref<MeshRenderer>> destroingObjectRenderers;
    std::vector<Vec3> V3Trans;
    bool readyReset = true;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, destroingObjectRbs, destroingObjectRenderers); }

private:
    Routine WaitBeforeHide(float time);
};

}  // namespace tiltyard
