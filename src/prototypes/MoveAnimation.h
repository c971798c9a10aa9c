#pragma once
#include <string>

#include "core/Vec3.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// Tells an animator how fast an object moves: every frame its float `parameter` is the
// distance the object covered since the previous frame over that frame's time. Lets a mount
// that something else carries about run rather than glide.
class MoveAnimation : public Cloneable<MoveAnimation, Behaviour> {
public:
    Ref<Animator> animator;
    ObjectRef moved;
    std::string parameter = "Speed_f";

    void BeforeFirstFrame() override;
    void LateUpdate() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, animator, moved); }

private:
    Vec3 last_;
};

}  // namespace tiltyard
