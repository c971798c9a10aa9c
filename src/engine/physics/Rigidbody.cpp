#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <utility>

#include "engine/Misuse.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"

namespace tiltyard {

using namespace physics;

namespace {

// The colliders on `o` and below it, down to the objects with a body of their own: those that
// join the body on `o`; and whether some sit below it (its shape is then a compound).
void CollidersBelow(const SceneObject& o, bool top, ExpectedMembers& found) {
    for (const auto& component : o.Components())
        if (!top && dynamic_cast<const Rigidbody*>(component.get())) return;
    for (const auto& component : o.Components())
        if (dynamic_cast<const Collider*>(component.get())) {
            ++found.colliders;
            found.elsewhere = found.elsewhere || !top;
        }
    for (ObjectId child : o.transform().Children())
        if (const SceneObject* c = SceneObject::Resolve(child)) CollidersBelow(*c, false, found);
}
ExpectedMembers CollidersJoining(const SceneObject& o) {
    ExpectedMembers found;
    CollidersBelow(o, true, found);
    return found;
}

btRigidBody* Current(Rigidbody& rb) {
    return rb.physicsHandle ? rb.GetScene().Physics().Internal().Current(rb) : nullptr;
}

// A simulated body that forces can move, or null.
btRigidBody* Movable(Rigidbody& rb) {
    btRigidBody* body = Current(rb);
    return body && !rb.isKinematic() ? body : nullptr;
}

// A setting the body is built from: a change is passed on to the world.
void Change(Rigidbody& rb, bool& setting, bool value) {
    if (setting == value) return;
    setting = value;
    if (rb.physicsHandle) rb.GetScene().Physics().Internal().BodyChanged(rb);
}

bool Checked(Rigidbody& rb, bool finite, const char* what) {
    if (finite) return true;
    ReportMisuse(std::string("Physics: ") + what + " on \"" + rb.Object().name + "\" is not finite; ignored");
    return false;
}

}  // namespace

void Rigidbody::SetKinematic(bool kinematic) { Change(*this, kinematic_, kinematic); }

void Rigidbody::SetUseGravity(bool gravity) { Change(*this, gravity_, gravity); }

void Rigidbody::SetFreezeRotation(bool freeze) { Change(*this, freezeRotation_, freeze); }

namespace {
std::uint64_t inWorldChanges = 0;
}

void Rigidbody::SetInWorld(bool inWorld) {
    if (inWorld != inWorld_) ++inWorldChanges;
    Change(*this, inWorld_, inWorld);
}

std::uint64_t Rigidbody::InWorldChanges() { return inWorldChanges; }

void Rigidbody::Sleep() {
    btRigidBody* body = Current(*this);
    if (!body) return;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // A kinematic body must stay awake: asleep it would report no contacts.
    if (!kinematic_) body->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    const auto* b = static_cast<const BodyEntry*>(physicsHandle);
    return b && b->inWorld && !kinematic_ && b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = Movable(*this)) body->activate(true);
}

Vec3 Rigidbody::Velocity() const {
    auto* b = static_cast<BodyEntry*>(physicsHandle);
    if (b) SettleVelocity(*b);
    return b && b->body && !b->dormant ? FromBt(b->body->getLinearVelocity()) : Vec3::Zero();
}

Vec3 Rigidbody::AngularVelocity() const {
    auto* b = static_cast<BodyEntry*>(physicsHandle);
    if (b) SettleVelocity(*b);
    return b && b->body && !b->dormant ? FromBt(b->body->getAngularVelocity()) : Vec3::Zero();
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (!Checked(*this, v.IsFinite(), "velocity")) return;
    if (btRigidBody* body = Movable(*this)) {
        body->setLinearVelocity(ToBt(v));
        body->activate(true);
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!Checked(*this, force.IsFinite(), "force")) return;
    btRigidBody* body = Movable(*this);
    if (!body) return;
    if (mode == ForceMode::Impulse)
        body->applyCentralImpulse(ToBt(force));
    else
        body->applyCentralForce(ToBt(force));  // cleared after the next step
    body->activate(true);
}

void Rigidbody::AddExplosionForce(float strength, Vec3 center, float radius, float upwardsModifier, ForceMode mode) {
    if (!Checked(*this, std::isfinite(strength) && center.IsFinite() && std::isfinite(radius) && std::isfinite(upwardsModifier),
                 "explosion"))
        return;
    if (radius < 0) {
        ReportMisuse("Physics: explosion radius on \"" + Object().name + "\" is negative; ignored");
        return;
    }
    btRigidBody* body = Movable(*this);
    if (!body) return;
    const Vec3 position = FromBt(body->getCenterOfMassPosition());
    const float distance = Distance(position, center);
    if (!(distance < radius)) return;
    const float falloff = 1.0f - distance / radius;
    Vec3 direction = position - (center - Vec3::Up() * upwardsModifier);
    const float length = direction.Length();
    // A body exactly at the (lowered) centre has no "away": it goes up.
    direction = length > 1e-6f ? direction / length : Vec3::Up();
    AddForce(direction * (strength * falloff), mode);
}

Rigidbody::~Rigidbody() {
    // Switched off, it kept its entry in the world for when it came back; it goes with it.
    if (physicsHandle) GetScene().Physics().Internal().ForgetBody(*this);
}

void Rigidbody::OnAttached() {
    // A copy carries its original's handle until here; a renewed body keeps the entry it had.
    if (physicsHandle && static_cast<physics::BodyEntry*>(physicsHandle)->rigidbody != this) physicsHandle = nullptr;
    // As a collider's: a body on an object that starts switched off is registered now.
    if (!physicsHandle && !Object().IsTemplate() && !Object().activeInHierarchy() && GetScene().HasPhysics())
        GetScene().Physics().Internal().PrepareBody(*this, CollidersJoining(Object()));
}

void Rigidbody::OnMadeSpare(const Component& original) {
    if (physicsHandle && static_cast<physics::BodyEntry*>(physicsHandle)->rigidbody != this) physicsHandle = nullptr;
    if (!physicsHandle)
        GetScene().Physics().Internal().PrepareBody(*this, CollidersJoining(original.Object()));
}

void Rigidbody::OnLiveChanged(bool live) {
    if (live)
        GetScene().Physics().Internal().AddBody(*this);
    else if (physicsHandle)
        GetScene().Physics().Internal().RemoveBody(*this);
}


void Rigidbody::Renew(const Component& original) {
    void* kept = std::exchange(physicsHandle, nullptr);
    Cloneable::Renew(original);
    physicsHandle = kept;
}

}  // namespace tiltyard
