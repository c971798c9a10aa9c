/*
 * Registers 2D colliders with the scene's physics world while live.
 */
#include "engine/physics/Collider2D.h"

#include "engine/Scene.h"
#include "engine/physics/PhysicsInternal.h"

namespace tiltyard {

void Collider2D::OnLiveChanged(bool live) {
    // Physics() makes a missing world, so removal asks HasPhysics() first.
    if (live)
        GetScene().Physics().Internal().AddCollider2D(*this);
    else if (GetScene().HasPhysics())
        GetScene().Physics().Internal().RemoveCollider2D(*this);
}

}  // namespace tiltyard
