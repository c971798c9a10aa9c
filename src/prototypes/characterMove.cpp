/*
 * Update settles the vertical speed first, then UpdateMovement joins it with the axes and the
 * constant pull in a single Move. The ground check after that call sees where the move ended.
 */
#include "prototypes/characterMove.h"

#include "core/Math.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiltyard {

void characterMove::BeforeFirstFrame() { controller = Object().GetComponent<CharacterController>(); }

void characterMove::Update() {
    CharacterController* mover = controller.Get();
    if (!mover) return;
    if (mover->isGrounded()) {
        if (Input().KeyPressed(Key::Space)) verticalVel = jumpSpeed;
    } else {
        verticalVel += GetScene().Physics().gravity.y * FrameDelta();
    }
    UpdateMovement();
    // Clears leftover fall speed on landing, so stepping off a ledge later starts from zero.
    if (mover->isGrounded()) verticalVel = 0;
}

float characterMove::UpdateMovement() {
    const float h = Input().Axis("Horizontal");
    const float v = Input().Axis("Vertical");
    // The axes are reversed on purpose: right walks toward -x, up toward -z.
    const Vec3 direction = Vec3{-h, 0, -v} * runSpeed;
    const Vec3 motion = direction + Vec3{0, -static_cast<float>(gravity), 0} + Vec3{0, verticalVel, 0};
    const float dt = FrameDelta();
    if (CharacterController* mover = controller.Get()) mover->Move(motion * dt);
    // Without input there is no direction to face, so the last rotation stays.
    if (!PositionsEqual(direction, Vec3::Zero())) {
        Transform& t = GetTransform();
        // The blend weight follows frame time: at 1/60 s and damping 20 it is about 0.33.
        t.SetRotation(SphericalBlend(t.Rotation(), FacingRotation(direction, t.Rotation()), dt * rotationDamping));
    }
    return direction.Length();
}

}  // namespace tiltyard
