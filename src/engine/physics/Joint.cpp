#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/physics/ConeJoint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

using namespace physics;

namespace {

float Angle(float degrees, float fallback, const char* what, JointEntry& j) {
    if (std::isfinite(degrees)) return degrees * kDegToRad;
    WarnOnce(j.warned, std::string("Physics: joint ") + what + " on \"" + j.joint->Object().name +
                           "\" is not finite; using " + std::to_string(fallback) + " degrees");
    return fallback * kDegToRad;
}

// Joint frames live in the objects' frames; Bullet wants them about each body's centre of mass.
btTransform InBody(const BodyEntry* b, const btTransform& local) {
    if (!b) return local;
    return btTransform(btQuaternion::getIdentity(), -ToBt(b->com)) * local;
}

// A joint's constraint, made in `memory` (a released constraint's, of the same kind) when given,
// else anew; jointed to the world when there is no second body.
template <class T>
T* MakeConstraint(void* memory, btRigidBody& a, btRigidBody* b, const btTransform& frameA, const btTransform& frameB) {
    if (memory) return b ? new (memory) T(a, *b, frameA, frameB) : new (memory) T(a, frameA);
    return b ? new T(a, *b, frameA, frameB) : new T(a, frameA);
}

}  // namespace

void Joint::OnLiveChanged(bool live) {
    if (live)
        GetScene().Physics().Internal().AddJoint(*this);
    else if (physicsHandle)
        GetScene().Physics().Internal().RemoveJoint(*this);
}

Joint::~Joint() {
    // Switched off, it kept its entry in the world for when it came back; it goes with it.
    if (physicsHandle) GetScene().Physics().Internal().ForgetJoint(*this);
}

void Joint::OnAttached() {
    if (physicsHandle && static_cast<JointEntry*>(physicsHandle)->joint != this) physicsHandle = nullptr;
}

void Joint::OnMadeSpare(const Component&) {
    if (physicsHandle && static_cast<JointEntry*>(physicsHandle)->joint != this) physicsHandle = nullptr;
    if (!physicsHandle) GetScene().Physics().Internal().PrepareJoint(*this);
}

void Joint::Renew(const Component& original) {
    void* kept = std::exchange(physicsHandle, nullptr);
    Cloneable::Renew(original);
    physicsHandle = kept;
}

void PhysicsWorld::Impl::PrepareJoint(Joint& j) {
    if (j.physicsHandle) return;
    auto entry = std::make_unique<JointEntry>();
    entry->joint = &j;
    entry->dormant = entry->waiting = true;
    ++waitingJoints;
    reserveDue = true;
    j.physicsHandle = entry.get();
    dormantJoints.push_back(std::move(entry));
}

void PhysicsWorld::Impl::AddJoint(Joint& j) {
    if (auto* e = static_cast<JointEntry*>(j.physicsHandle)) {
        if (!e->dormant) return;
        auto it = std::find_if(dormantJoints.begin(), dormantJoints.end(), [e](const auto& x) { return x.get() == e; });
        std::unique_ptr<JointEntry> entry = std::move(*it);
        dormantJoints.erase(it);
        if (entry->waiting) --waitingJoints;
        // Kept: the spare constraint's memory; everything else starts as a new entry's.
        JointEntry fresh;
        std::swap(fresh.spareConstraint, entry->spareConstraint);
        fresh.spareHinge = entry->spareHinge;
        *entry = std::move(fresh);
        entry->joint = &j;
        entry->serial = nextSerial++;
        joints.push_back(std::move(entry));
        structureDirty = true;
        return;
    }
    auto entry = std::make_unique<JointEntry>();
    entry->joint = &j;
    entry->serial = nextSerial++;
    j.physicsHandle = entry.get();
    joints.push_back(std::move(entry));
    structureDirty = true;
}

void PhysicsWorld::Impl::RemoveJoint(Joint& j) {
    auto* e = static_cast<JointEntry*>(j.physicsHandle);
    if (!e || e->dormant) return;
    RemoveConstraint(*e);
    e->a = e->b = e->wantA = e->wantB = nullptr;
    e->connected = nullptr;
    e->dormant = true;
    auto it = std::find_if(joints.begin(), joints.end(), [e](const auto& x) { return x.get() == e; });
    dormantJoints.push_back(std::move(*it));
    joints.erase(it);
}

void PhysicsWorld::Impl::ForgetJoint(Joint& j) {
    auto* e = static_cast<JointEntry*>(j.physicsHandle);
    if (!e || e->joint != &j) return;
    RemoveJoint(j);
    if (e->waiting) --waitingJoints;
    std::erase_if(dormantJoints, [e](const auto& x) { return x.get() == e; });
    j.physicsHandle = nullptr;
}

void PhysicsWorld::Impl::RemoveConstraint(JointEntry& j) {
    if (!j.constraint) return;
    if (j.constraintInWorld) world.removeConstraint(j.constraint.get());
    j.constraintInWorld = false;
    j.spareHinge = j.builtHinge;
    j.spareConstraint = std::move(j.constraint);
}

void PhysicsWorld::Impl::RebuildJoint(JointEntry& j) {
    j.dirty = false;
    Joint& joint = *j.joint;
    // An entry made ahead for a body not live yet counts as none.
    auto entryOf = [](Rigidbody* rb) {
        auto* e = rb ? static_cast<BodyEntry*>(rb->physicsHandle) : nullptr;
        return e && !e->waiting ? e : nullptr;
    };
    Rigidbody* own = joint.Object().GetComponent<Rigidbody>();
    BodyEntry* a = entryOf(own);
    Rigidbody* connected = joint.connectedBody.Get();
    BodyEntry* b = entryOf(connected);
    j.connected = connected;
    j.connectedRef = joint.connectedBody;
    j.wantA = a;
    j.wantB = b;
    // A body kept out of the world still gives the joint its frames and its constraint, kept
    // out with it, so putting the body back in costs no rebuild.
    auto built = [](const BodyEntry* e) { return e && (e->inWorld || e->parked); };
    const bool ready = built(a) && (!connected || built(b));
    if (!ready || a == b) {
        if (!own || a == b)
            WarnOnce(j.warned, "Physics: joint on \"" + joint.Object().name +
                                   "\" needs a body on its object and a different connected body");
        RemoveConstraint(j);
        j.a = j.b = nullptr;
        return;
    }
    if (j.constraint && (j.a != a || j.b != b)) RemoveConstraint(j);
    j.a = a;
    j.b = b;

    if (!j.framesKnown) {
        // The bodies' placement when the joint first forms is its rest pose.
        const Pose poseA = placements.Of(own->Object());
        Vec3 axis = Normalized(joint.axis);
        if (!axis.IsFinite() || axis.SquaredLength() == 0) {
            WarnOnce(j.warned, "Physics: joint axis on \"" + joint.Object().name + "\" is zero or not finite; using x");
            axis = Vec3::Right();
        }
        const Vec3 anchor = joint.anchor.IsFinite() ? joint.anchor : Vec3::Zero();
        // A cone's twist axis is its frame's x axis; Bullet turns a hinge about its z axis.
        const btVector3 frameAxis = joint.kind == JointKind::Hinge ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
        const btVector3 target = ToBt(axis);
        const btQuaternion turn = frameAxis.dot(target) < -0.9999f ? btQuaternion(btVector3(0, 1, 0), SIMD_PI)
                                                                    : shortestArcQuat(frameAxis, target);
        j.localA = btTransform(turn, ToBt(Scale(poseA.scale, anchor)));
        const btTransform world = ToBt(poseA.position, poseA.rotation) * j.localA;
        if (connected) {
            const Pose poseB = placements.Of(connected->Object());
            j.localB = ToBt(poseB.position, poseB.rotation).inverse() * world;
        } else {
            j.localB = world;
        }
        j.framesKnown = true;
    }

    // What the constraint is to hold now; a joint whose bodies were merely rebuilt elsewhere
    // usually finds it unchanged and leaves the constraint as it is.
    const bool hinge = j.constraint ? j.builtHinge : joint.kind == JointKind::Hinge;
    JointSettings settings;
    settings.comA = a->com;
    if (b) settings.comB = b->com;
    if (hinge) {
        settings.limits[0] = Angle(joint.lowLimit, -90, "low limit", j);
        settings.limits[1] = Angle(joint.highLimit, 0, "high limit", j);
    } else {
        settings.limits[0] = Angle(joint.swingLimit, 45, "swing limit", j);
        settings.limits[1] = Angle(joint.twistLimit, 30, "twist limit", j);
    }
    // Kinematic parts are placed by the game; the joint holds only between simulated ones.
    settings.enabled = !a->rigidbody->isKinematic() && (!b || !b->rigidbody->isKinematic());
    const bool inWorld = a->inWorld && (!b || b->inWorld);
    if (j.constraint && j.constraintInWorld != inWorld) {
        if (inWorld)
            world.addConstraint(j.constraint.get(), true);  // jointed parts of one ragdoll pass through each other
        else
            world.removeConstraint(j.constraint.get());
        j.constraintInWorld = inWorld;
    }
    if (j.constraint && settings.Same(j.applied)) return;
    const btTransform frameA = InBody(a, j.localA);
    const btTransform frameB = InBody(b, j.localB);

    if (!j.constraint) {
        // A new constraint, in the memory of the last one it let go of when that was of its kind.
        void* memory = nullptr;
        if (j.spareConstraint && j.spareHinge == hinge) {
            btTypedConstraint* spare = j.spareConstraint.release();
            spare->~btTypedConstraint();
            memory = spare;
        }
        j.spareConstraint.reset();
        j.builtHinge = hinge;
        btRigidBody* other = b ? b->body.get() : nullptr;
        if (hinge)
            j.constraint.reset(MakeConstraint<btHingeConstraint>(memory, *a->body, other, frameA, frameB));
        else
            j.constraint.reset(MakeConstraint<ConeJoint>(memory, *a->body, other, frameA, frameB));
    } else if (hinge) {
        static_cast<btHingeConstraint&>(*j.constraint).setFrames(frameA, frameB);
    } else {
        static_cast<ConeJoint&>(*j.constraint).setFrames(frameA, frameB);
    }
    if (hinge)
        static_cast<btHingeConstraint&>(*j.constraint).setLimit(settings.limits[0], settings.limits[1]);
    else
        static_cast<ConeJoint&>(*j.constraint).setLimit(settings.limits[0], settings.limits[1]);
    j.constraint->setEnabled(settings.enabled);
    j.applied = settings;
    if (inWorld && !j.constraintInWorld) {
        world.addConstraint(j.constraint.get(), true);
        j.constraintInWorld = true;
    }
}

}  // namespace tiltyard
