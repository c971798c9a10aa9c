#include "engine/physics/Collider.h"

#include <utility>

#include "engine/Misuse.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

void Collider::SetTrigger(bool trigger) {
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    if (physicsHandle) GetScene().Physics().Internal().ColliderChanged(*this);
}

Collider& Collider::AddFittedBox(SceneObject& object) {
    Collider& box = object.AddComponent<Collider>();
    box.shape = ColliderShape::Box;
    if (const auto* mesh = object.GetComponent<MeshRenderer>()) {
        box.center = mesh->BoundsCenter();
        box.size = mesh->BoundsSize();
    } else {
        ReportMisuse("Physics: \"" + object.name + "\" has no mesh to fit a box collider to; using a unit box");
    }
    return box;
}

Rigidbody* Collider::AttachedBody() const {
    for (const SceneObject* o = &Object(); o; o = o->transform().Parent())
        for (const auto& component : o->Components())
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

bool Collider::PlacementReachesPlay() const {
    const Rigidbody* body = AttachedBody();
    return !body || body->inWorld();
}

Collider::~Collider() {
    // Switched off, it kept its entry in the world for when it came back; it goes with it.
    if (physicsHandle) GetScene().Physics().Internal().ForgetCollider(*this);
}

void Collider::OnAttached() {
    // A copy carries its original's handle until here; a renewed collider keeps the entry it had.
    if (physicsHandle && static_cast<physics::ColliderEntry*>(physicsHandle)->collider != this) physicsHandle = nullptr;
    // On an object that starts switched off (a pooled piece), registered now, while the world is
    // being set up, rather than at its first use in play.
    if (!physicsHandle && !Object().IsTemplate() && !Object().activeInHierarchy() && GetScene().HasPhysics())
        GetScene().Physics().Internal().PrepareCollider(*this);
}

void Collider::OnMadeSpare(const Component&) {
    if (physicsHandle && static_cast<physics::ColliderEntry*>(physicsHandle)->collider != this) physicsHandle = nullptr;
    if (!physicsHandle) GetScene().Physics().Internal().PrepareCollider(*this);
}

void Collider::OnLiveChanged(bool live) {
    if (live)
        GetScene().Physics().Internal().AddCollider(*this);
    else if (physicsHandle)
        GetScene().Physics().Internal().RemoveCollider(*this);
}


void Collider::Renew(const Component& original) {
    void* kept = std::exchange(physicsHandle, nullptr);
    Cloneable::Renew(original);
    physicsHandle = kept;
}

}  // namespace tiltyard
