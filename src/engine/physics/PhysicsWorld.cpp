#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/Misuse.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

using namespace physics;

namespace physics {

const Pose& PlacementCache::Derive(const SceneObject& object) {
    const std::uint32_t index = object.Id().index;
    if (index >= slots_.size()) slots_.resize(index + 64);
    const Transform& t = object.transform();
    const SceneObject* parent = t.Parent();
    const ObjectId parentId = parent ? parent->Id() : ObjectId{};
    bool known = slots_[index].self == object.Id() && slots_[index].parent == parentId;
    if (!known) hierarchyChanged_ = true;
    // Untouched since it was last derived, its own values are as they were.
    known = known && t.ChangedAt() <= slots_[index].derivedAt;
    const std::uint64_t now = Transform::PlacementClock();
    const Pose* parentPose = nullptr;
    std::uint32_t parentVersion = 0;
    if (parent) {
        // The recursion may have grown the slots: look them up again. Nothing grows them once
        // it is back, so the parent's pose stays put.
        parentPose = &Of(*parent);
        parentVersion = slots_[parent->Id().index].version;
        known = known && slots_[index].parentVersion == parentVersion;
    }
    Slot& slot = slots_[index];
    if (known) {
        slot.stamp = stamp_;
        slot.derivedAt = now;
        return slot.pose;
    }
    ++derived_;
    const Pose local{t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    Pose pose;
    if (parent) {
        const Pose& p = *parentPose;
        pose.position = p.position + p.rotation * Scale(p.scale, local.position);
        pose.rotation = (p.rotation * local.rotation).Normalized();
        pose.scale = Scale(p.scale, local.scale);
    } else {
        pose = local;
    }
    const bool self = slot.self == object.Id();
    const std::uint32_t version = self && SameBits(slot.pose, pose) ? slot.version : slot.version + 1;
    slot = {stamp_, pose, object.Id(), parentId, version, parentVersion, now};
    return slot.pose;
}

Pose ChainTo(const SceneObject& object, const SceneObject& top) {
    Pose pose{Vec3::Zero(), Quat::Identity(), Vec3::One()};
    for (const SceneObject* o = &object; o && o != &top; o = o->transform().Parent()) {
        const Transform& t = o->transform();
        pose = {t.LocalPosition() + t.LocalRotation() * Scale(t.LocalScale(), pose.position),
                (t.LocalRotation() * pose.rotation).Normalized(), Scale(t.LocalScale(), pose.scale)};
    }
    return pose;
}

bool IsLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayers; }

int LayerOf(const SceneObject& object) { return IsLayer(object.layer) ? object.layer : 0; }

bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    const int layerA = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
    const int layerB = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
    if (!IsLayer(layerA) || !IsLayer(layerB)) return true;
    return (meets[layerA] >> layerB) & 1u;
}

int MaskOf(int group) {
    // The symmetric table of pairs that meet; each group's mask is its row.
    constexpr int kAnyTrigger = kStaticSolid | kStaticTrigger | kMovingSolid | kMovingTrigger | kDynamic;
    switch (group) {
    case kStaticSolid: return kMovingTrigger | kDynamic | kCharacter;
    case kStaticTrigger: return kMovingSolid | kMovingTrigger | kDynamic;
    case kMovingSolid: return kStaticTrigger | kMovingTrigger | kDynamic | kCharacter;
    case kMovingTrigger: return kAnyTrigger;
    case kDynamic: return kAnyTrigger | kCharacter;
    case kCharacter: return kStaticSolid | kMovingSolid | kDynamic;
    default: return 0;
    }
}

void WarnOnce(bool& warned, std::string_view message) {
    if (warned) return;
    warned = true;
    ReportMisuse(message);
}

std::string Where::Text() const { return std::string(" of the ") + std::string(kind) + " on \"" + name + "\""; }

float CheckedPositive(float value, float fallback, std::string_view what, const Where& where, bool& warned) {
    if (std::isfinite(value) && value >= 0) return value;
    WarnOnce(warned, "Physics: " + std::string(what) + where.Text() + " must be a finite value of at least 0; using " +
                         std::to_string(fallback));
    return fallback;
}

}  // namespace physics

namespace {
// Before main, so every block the library ever hands out is one of the pool's.
[[maybe_unused]] const bool memoryPooled = physics::InstallPhysicsMemory();
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

namespace {
bool ValidLayer(int layer) {
    if (IsLayer(layer)) return true;
    ReportMisuse("Physics: layer " + std::to_string(layer) + " is not between 0 and 31; the layer table is unchanged");
    return false;
}
}  // namespace

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
    std::uint32_t* meets = impl_->layerFilter.meets;
    const bool ignored = !((meets[layerA] >> layerB) & 1u);
    if (ignored == ignore) return;
    meets[layerA] ^= 1u << layerB;
    if (layerA != layerB) meets[layerB] ^= 1u << layerA;
    // Pairs already made, or already turned away, are only settled again when the objects are
    // put back into the world.
    for (auto& b : impl_->bodies) b->dirty = true;
    for (auto& c : impl_->colliders) c->dirty = true;
    impl_->structureDirty = true;
}

std::uint64_t PhysicsWorld::PlacementsDerived() const { return impl_->placements.Derived(); }

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!IsLayer(layerA) || !IsLayer(layerB)) return false;
    return !((impl_->layerFilter.meets[layerA] >> layerB) & 1u);
}

void PhysicsWorld::Step(float dt) {
    timings_ = {};
    impl_->Step(dt);
    timings_.layerMicros = timings_.syncMicros + timings_.contactMicros + timings_.deliveryMicros;
}

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    // Static colliders are updated by hand when they move, so only active objects need new bounds.
    world.setForceUpdateAllAabbs(false);
    // Movers' broadphase bounds reach three steps ahead along their motion, so a rider moving
    // every step re-files its bodies in the tree every few steps rather than every step.
    broadphase.m_prediction = 3;
    std::fill(std::begin(layerFilter.meets), std::end(layerFilter.meets), ~0u);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&layerFilter);
    world.getDispatchInfo().m_allowedCcdPenetration = 0.001f;
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints) {
        RemoveConstraint(*j);
        j->joint->physicsHandle = nullptr;
    }
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        b->rigidbody->physicsHandle = nullptr;
    }
    for (auto& c : colliders) {
        RemoveStandalone(*c);
        c->collider->physicsHandle = nullptr;
    }
    for (auto& j : dormantJoints) j->joint->physicsHandle = nullptr;
    for (auto& b : dormantBodies) b->rigidbody->physicsHandle = nullptr;
    for (auto& c : dormantColliders) c->collider->physicsHandle = nullptr;
    for (auto& cc : characters) {
        if (cc->object) world.removeCollisionObject(cc->object.get());
        cc->controller->physicsHandle = nullptr;
    }
}

void PhysicsWorld::Impl::Step(float dt) {
    using Clock = std::chrono::steady_clock;
    if (!(dt > 0) || !std::isfinite(dt)) {
        ReportMisuse("Physics: step length must be a positive number; step skipped");
        return;
    }
    StepTimings& t = owner.timings_;
    auto since = [](Clock::time_point from) { return std::chrono::duration<double, std::micro>(Clock::now() - from).count(); };
    auto mark = Clock::now();
    if (reserveDue || !prefilled) ReserveForEntries();
    SyncIn();
    t.syncMicros = since(mark);
    mark = Clock::now();
    dispatcher.candidates.clear();
    // maxSubSteps 0: exactly one step of dt, no interpolation.
    world.stepSimulation(dt, 0);
    t.bulletMicros = since(mark);
    mark = Clock::now();
    WriteBack();
    t.syncMicros += since(mark);
    mark = Clock::now();
    ScanTriggers();
    t.contactMicros = since(mark);
    mark = Clock::now();
    DeliverTriggers();
    Deliver2D();
    t.deliveryMicros = since(mark);
}

void PhysicsWorld::Impl::SyncIn() {
    placements.Invalidate();
    for (auto& c : colliders) {
        // A body kept out of the world rebuilds its parts when it comes back.
        if (c->body && c->body->parked) continue;
        const SceneObject& object = c->collider->Object();
        const bool resting = c->standalone && !c->moving && !c->body && !c->dirty;
        // Untouched since it was last found in place, a resting static is where it was, at the
        // scale its shape was built for: only its settings and layer can have changed.
        if (resting && c->restingAt && PlacementCache::UntouchedSince(object, c->restingAt) &&
            ShapeSettings::Of(*c->collider).Same(c->restingSettings) && LayerOf(object) == c->layer)
            continue;
        c->restingAt = 0;
        const Pose pose = placements.Of(object);
        if ((pose.IsFinite() && KeyOf(*c->collider, pose.scale) != c->key) || (c->standalone && LayerOf(object) != c->layer)) {
            c->dirty = true;
            if (c->body) c->body->dirty = true;
            structureDirty = true;
        }
        // Placed now, in the same pass; anything rebuilt below is placed by its rebuild.
        if (c->standalone && !c->dirty) SyncStandalone(*c, pose);
        if (resting && !c->dirty && !c->moving && pose.IsFinite()) {
            c->restingAt = Transform::PlacementClock();
            c->restingSettings = ShapeSettings::Of(*c->collider);
        }
    }
    // Walking every collider's chain above showed any re-parenting.
    if (placements.TakeHierarchyChanged()) membershipDirty = true;
    // Put back into the world, a body's pairs are made again under its new layer.
    for (auto& b : bodies)
        if (b->inWorld && LayerOf(b->rigidbody->Object()) != b->layer) b->dirty = structureDirty = true;
    Refresh();

    bool settingsChanged = false;
    if (owner.gravity != appliedGravity) {
        if (owner.gravity.IsFinite()) {
            appliedGravity = owner.gravity;
            world.setGravity(ToBt(appliedGravity));
            settingsChanged = true;
        } else {
            static bool warned = false;
            WarnOnce(warned, "Physics: gravity must be finite; keeping the previous gravity");
        }
    }
    if (owner.gyroscopicForces != appliedGyroscopic) {
        appliedGyroscopic = owner.gyroscopicForces;
        settingsChanged = true;
    }
    if (settingsChanged)
        for (auto& b : bodies) ApplyBodySettings(*b);
    world.getDispatchInfo().m_useContinuous = owner.sweptBounds;
    if (owner.solverIterations != requestedIterations) {
        requestedIterations = owner.solverIterations;
        int iterations = requestedIterations;
        if (iterations < 1 || iterations > 100) {
            static bool warned = false;
            WarnOnce(warned, "Physics: solver iterations must be between 1 and 100; using 10");
            iterations = 10;
        }
        world.getSolverInfo().m_numIterations = iterations;
    }
    for (auto& b : bodies) SyncBody(*b);
    for (auto& cc : characters) {
        if (!cc->object) continue;
        const Pose pose = placements.Of(cc->controller->Object());
        const Vec3 centre = pose.rotation * Scale(pose.scale, cc->controller->center);
        if (pose.IsFinite() && centre.IsFinite()) cc->object->setWorldTransform(ToBt(pose.position + centre, Quat::Identity()));
    }
    for (auto& j : joints) {
        // A changed connection shows up here, told by the reference itself (no look-up).
        if (!(j->joint->connectedBody == j->connectedRef)) j->dirty = true;
        if (j->dirty) RebuildJoint(*j);
    }
}

void PhysicsWorld::Impl::SyncBody(BodyEntry& b) {
    if (!b.inWorld) return;
    Rigidbody& rb = *b.rigidbody;

    if (rb.mass != b.builtMass || rb.drag != b.builtDrag || rb.angularDrag != b.builtAngularDrag) ApplyBodySettings(b);
    const Pose pose = placements.Of(rb.Object());
    if (!pose.IsFinite()) {
        WarnOnce(b.warned, "Physics: body on \"" + rb.Object().name + "\" has a non-finite placement; it keeps its last one");
        return;
    }
    btRigidBody& body = *b.body;
    if (b.membersElsewhere) {
        // Colliders on child objects may have moved relative to the body's object.
        auto* compound = static_cast<btCompoundShape*>(b.compound.get());
        const Quat inverse = pose.rotation.Inverse();
        bool moved = false;
        for (std::size_t i = 0; i < b.shapeMembers.size(); ++i) {
            // A simulated body's parts move against it only when the game moves them; its world
            // placement, written back each step, would show rounding alone.
            if (!rb.isKinematic()) {
                const Pose chain = ChainTo(b.shapeMembers[i]->collider->Object(), rb.Object());
                if (SameBits(chain, b.chainPoses[i])) continue;
                b.chainPoses[i] = chain;
            }
            const Pose child = placements.Of(b.shapeMembers[i]->collider->Object());
            const Pose relative = RelativeTo(pose.position, inverse, child);
            if (relative == b.childPoses[i]) continue;
            b.childPoses[i] = relative;
            const Vec3 centre = relative.position + relative.rotation * b.shapeMembers[i]->offset - b.com;
            compound->updateChildTransform(static_cast<int>(i), ToBt(centre, relative.rotation), false);
            moved = true;
        }
        if (moved) compound->recalculateLocalAabb();
    }
    if (rb.isKinematic()) {
        const btTransform target = PlacedAt(pose, b.com);
        if (!(target == body.getWorldTransform())) body.setWorldTransform(target);
        return;
    }
    if (pose == b.lastWritten) return;
    // Moved by the game (or with its parent): the body jumps there, keeping its velocity.
    body.setWorldTransform(PlacedAt(pose, b.com));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.updateInertiaTensor();
    body.activate(true);
    world.updateSingleAabb(&body);
    b.lastWritten = pose;
}

void PhysicsWorld::Impl::SyncStandalone(ColliderEntry& c, const Pose& pose) {
    if (pose == c.lastPose) return;
    if (!pose.IsFinite()) {
        WarnOnce(c.warned, "Physics: collider on \"" + c.collider->Object().name +
                               "\" has a non-finite placement; it keeps its last one");
        return;
    }
    c.lastPose = pose;
    if (!c.moving) {
        // The first move makes it a mover for good: it now meets resting statics too. A plane
        // stays a resting static, put in afresh at each move.
        c.moving = c.collider->shape != ColliderShape::Plane;
        RebuildStandalone(c);
        return;
    }
    c.standalone->setWorldTransform(PlacedAt(pose, c.offset));
}

void PhysicsWorld::Impl::WriteBack() {
    writeBack.clear();
    for (auto& b : bodies)
        if (b->inWorld && !b->rigidbody->isKinematic() && b->body->isActive()) writeBack.push_back(b.get());
    if (writeBack.empty()) return;
    // Parents first: writing a parent moves its children's placements.
    auto depth = [](const BodyEntry* b) {
        int d = 0;
        for (const SceneObject* o = b->rigidbody->Object().transform().Parent(); o; o = o->transform().Parent()) ++d;
        return d;
    };
    // Sorted by depth and then by the bodies' own order, as a stable sort would, without the
    // buffer a stable sort takes from the heap.
    writeBackOrder.clear();
    for (std::size_t i = 0; i < writeBack.size(); ++i) writeBackOrder.emplace_back(depth(writeBack[i]), i);
    std::sort(writeBackOrder.begin(), writeBackOrder.end());
    for (const auto& [d, i] : writeBackOrder) {
        BodyEntry* b = writeBack[i];
        btRigidBody& body = *b->body;
        const btTransform& t = body.getWorldTransform();
        const Quat rotation = FromBt(t.getRotation());
        const Vec3 origin = FromBt(t.getOrigin());
        if (!origin.IsFinite() || !rotation.IsFinite()) {
            WarnOnce(b->warned, "Physics: body on \"" + b->rigidbody->Object().name +
                                    "\" reached a non-finite placement; it is put back and stopped");
            body.setWorldTransform(PlacedAt(b->lastWritten, b->com));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            continue;
        }
        b->rigidbody->Object().transform().SetPositionAndRotation(origin - rotation * b->com, rotation);
    }
    // Read back what the transforms now say, so the next sync sees only the game's own moves.
    placements.Invalidate();
    for (BodyEntry* b : writeBack) b->lastWritten = placements.Of(b->rigidbody->Object());
}

}  // namespace tiltyard
