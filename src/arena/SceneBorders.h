#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"

namespace tiltyard {

// The arena's bounds: the x and z of the two corner objects, read live every time.
class SceneBorders : public Cloneable<SceneBorders, Behaviour>, public Singleton<SceneBorders> {
public:
    ObjectRef leftDownBorder;
    ObjectRef rightUpBoarder;

    // Current corners; a missing corner object reads as the origin.
    Vec3 Min() const;
    Vec3 Max() const;
    // A random point of the arena floor (y 1) between the corners, x drawn before z; without
    // borders in the scene, the origin's floor point.
    static Vec3 RandomFloorPoint();


    void OnCreate() override;
    void Refs(RefVisitor& v) override { VisitRefs(v, leftDownBorder, rightUpBoarder); }
};

}  // namespace tiltyard
