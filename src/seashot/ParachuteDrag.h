#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

// The open parachute's hold on the air: while it is shown and still hangs from the figure, the
// figure's body falls against `openDrag`; once it is let go or hidden the body has its own
// drag back. The cannon's code leaves slowing the fall to the scene; this is that part.
class ParachuteDrag : public Cloneable<ParachuteDrag, Behaviour> {
public:
    Ref<Rigidbody> body;
    float openDrag = 3;

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    bool Open() const { return open_; }

    void Refs(RefVisitor& v) override { VisitRefs(v, body); }

private:
    void Release();
    bool open_ = false;
    float ownDrag_ = 0;
};

}  // namespace tiltyard
