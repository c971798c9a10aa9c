/*
 * Swaps the body's drag on enable and restores it on disable or a changed parent, with open_
 * guarding both ends.
 */
#include "seashot/ParachuteDrag.h"

#include "engine/SceneObject.h"

namespace tiltyard {

void ParachuteDrag::OnEnable() {
    Rigidbody* figure = body.Get();
    if (open_ || !figure || GetTransform().Parent() != &figure->Object()) return;
    // Saved only while closed; a repeated enable would otherwise record openDrag as the body's
    // own.
    ownDrag_ = figure->drag;
    figure->drag = openDrag;
    open_ = true;
}

void ParachuteDrag::OnDisable() { Release(); }

void ParachuteDrag::FixedUpdate() {
    const Rigidbody* figure = body.Get();
    if (open_ && (!figure || GetTransform().Parent() != &figure->Object())) Release();
}

void ParachuteDrag::Release() {
    if (!open_) return;
    open_ = false;
    if (Rigidbody* figure = body.Get()) figure->drag = ownDrag_;
}

}  // namespace tiltyard
