#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/physics/CharacterController.h"

namespace tiltyard {

// Walks a character controller with the input axes, faces the way it walks, pulls it down and
// jumps on space.
class characterMove : public Cloneable<characterMove, Behaviour> {
public:
    float rotationDamping = 20;
    float runSpeed = 10;
    int gravity = 20;  // a constant downward speed, whole units per second
    float jumpSpeed = 8;

private:
    float verticalVel = 0;
    Ref<CharacterController> controller;

public:
    void BeforeFirstFrame() override;
    void Update() override;

    float VerticalVel() const { return verticalVel; }

    void Refs(RefVisitor& v) override { VisitRefs(v, controller); }

private:
    float UpdateMovement();
};

}  // namespace tiltyard
