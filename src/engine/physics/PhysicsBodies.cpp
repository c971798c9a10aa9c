// Colliders, bodies and their Bullet objects: registration, membership and rebuilding.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/physics/ConeJoint.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

using namespace physics;

namespace {

constexpr float kMinExtent = 1e-4f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Drag divides the velocity by (1 + drag * dt) each fixed step; as Bullet's damping d that is
// (1 - d)^dt = 1 / (1 + drag * dt) over the step, so d = 1 - (1 / (1 + drag * dt))^(1 / dt).
float DampingFor(float drag) {
    if (drag <= 0) return 0;
    return Clamp01(1.0f - std::pow(1.0f / (1.0f + drag * TimeState::kFixedStep), 1.0f / TimeState::kFixedStep));
}

// A plane lying flat is bounded, for the broadphase and for a compound's parts, by a slab from
// just above it to deep below, unbounded across: a body in flight then pairs with it only when it
// comes down to it, and a body lying on it offers only its parts that reach it. A tilted plane
// keeps Bullet's unbounded box.
class FloorPlane final : public btStaticPlaneShape {
public:
    FloorPlane() : btStaticPlaneShape(btVector3(0, 1, 0), 0) {}
    void getAabb(const btTransform& t, btVector3& low, btVector3& high) const override {
        const btVector3 up = t.getBasis().getColumn(1);
        if (std::fabs(up.y()) < 1 - 1e-6f) {
            btStaticPlaneShape::getAabb(t, low, high);
            return;
        }
        constexpr btScalar kAbove = 0.05f, kBelow = 1000;
        const btScalar h = t.getOrigin().y();
        low = {-BT_LARGE_FLOAT, up.y() > 0 ? h - kBelow : h - kAbove, -BT_LARGE_FLOAT};
        high = {BT_LARGE_FLOAT, up.y() > 0 ? h + kAbove : h + kBelow, BT_LARGE_FLOAT};
    }
};

float VolumeOf(const ColliderEntry& e) {
    btVector3 lo, hi;
    e.shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 d = hi - lo;
    return std::max(d.x() * d.y() * d.z(), 1e-9f);
}

}  // namespace

// --- registration ---

// A switched-off component keeps its entry (and the Bullet objects it built) until it is
// destroyed; switched on again it is registered as a new one would be, last and with a new
// serial, only without building anew what it already has.
template <class Entry>
void PutDormant(std::vector<std::unique_ptr<Entry>>& dormant, std::unique_ptr<Entry> entry) {
    entry->dormantSlot = dormant.size();
    dormant.push_back(std::move(entry));
}

// Their order means nothing: the last one fills the gap.
template <class Entry>
std::unique_ptr<Entry> TakeDormant(std::vector<std::unique_ptr<Entry>>& dormant, Entry* e) {
    const std::size_t slot = e->dormantSlot;
    std::unique_ptr<Entry> entry = std::move(dormant[slot]);
    if (slot + 1 != dormant.size()) {
        dormant[slot] = std::move(dormant.back());
        dormant[slot]->dormantSlot = slot;
    }
    dormant.pop_back();
    return entry;
}

namespace {
// A body's member lists with room for `members` colliders, and for a member or two even when none
// has joined yet (a lance's trigger comes and goes, a pooled piece brings one or two).
void ReserveMembers(BodyEntry& b, std::size_t members) {
    const std::size_t room = std::max<std::size_t>(members, 2);
    b.members.reserve(room);
    b.shapeMembers.reserve(room);
    b.childPoses.reserve(room);
    b.chainPoses.reserve(room);
}
}  // namespace

void PhysicsWorld::Impl::PrepareCollider(Collider& c) {
    if (c.physicsHandle) return;
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &c;
    entry->dormant = entry->waiting = true;
    ++waitingColliders;
    reserveDue = true;
    c.physicsHandle = entry.get();
    PutDormant(dormantColliders, std::move(entry));
}

void PhysicsWorld::Impl::PrepareBody(Rigidbody& rb, ExpectedMembers expected) {
    if (rb.physicsHandle) return;
    auto entry = std::make_unique<BodyEntry>();
    entry->rigidbody = &rb;
    entry->dormant = entry->waiting = true;
    ++waitingBodies;
    reserveDue = true;
    // Room for its colliders, as the first rebuild would make it.
    entry->expected = expected;
    ReserveMembers(*entry, expected.colliders);
    if (expected.colliders > 1) entry->scanParts.reserve(expected.colliders);
    rb.physicsHandle = entry.get();
    PutDormant(dormantBodies, std::move(entry));
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (auto* e = static_cast<ColliderEntry*>(c.physicsHandle)) {
        if (!e->dormant) return;
        std::unique_ptr<ColliderEntry> entry = TakeDormant(dormantColliders, e);
        if (entry->waiting) --waitingColliders;
        // Kept: its shape and what the shape was built from; the rest starts as a new entry's.
        entry->serial = nextSerial++;
        entry->body = nullptr;
        entry->offset = Vec3::Zero();
        entry->inBodyShape = false;
        entry->dormant = false;
        entry->waiting = false;
        entry->moving = false;
        entry->layer = 0;
        entry->dirty = true;
        entry->lastPose = Pose{};
        entry->restingAt = 0;
        entry->warned = false;
        entry->scanStamp = 0;
        colliders.push_back(std::move(entry));
        membershipDirty = structureDirty = true;
        return;
    }
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &c;
    entry->serial = nextSerial++;
    c.physicsHandle = entry.get();
    colliders.push_back(std::move(entry));
    membershipDirty = structureDirty = true;
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    auto* e = static_cast<ColliderEntry*>(c.physicsHandle);
    if (!e || e->dormant) return;
    if (e->body) {
        LeaveBody(*e);
        structureDirty = true;
    }
    e->body = nullptr;
    e->inBodyShape = false;
    RemoveStandalone(*e);
    std::erase_if(touching, [&c](const TriggerPair& p) { return p.a == &c || p.b == &c; });
    e->dormant = true;
    auto it = std::find_if(colliders.begin(), colliders.end(), [e](const auto& x) { return x.get() == e; });
    PutDormant(dormantColliders, std::move(*it));
    colliders.erase(it);
}

void PhysicsWorld::Impl::ForgetCollider(Collider& c) {
    auto* e = static_cast<ColliderEntry*>(c.physicsHandle);
    // A copy not yet attached still carries its original's handle.
    if (!e || e->collider != &c) return;
    RemoveCollider(c);
    if (e->waiting) --waitingColliders;
    TakeDormant(dormantColliders, e);
    c.physicsHandle = nullptr;
}

void PhysicsWorld::Impl::ColliderChanged(Collider& c) {
    auto* e = static_cast<ColliderEntry*>(c.physicsHandle);
    if (!e || e->waiting) return;
    e->dirty = structureDirty = true;
    if (e->body) e->body->dirty = true;
}

void PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
    if (auto* b = static_cast<BodyEntry*>(rb.physicsHandle)) {
        if (!b->dormant) return;
        std::unique_ptr<BodyEntry> entry = TakeDormant(dormantBodies, b);
        if (entry->waiting) --waitingBodies;
        // Kept: the Bullet body (made afresh in place at its rebuild), its shapes and the lists'
        // room; everything else starts as a new body's would.
        BodyEntry fresh;
        std::swap(fresh.body, entry->body);
        std::swap(fresh.compound, entry->compound);
        std::swap(fresh.placeholder, entry->placeholder);
        std::swap(fresh.members, entry->members);
        std::swap(fresh.shapeMembers, entry->shapeMembers);
        std::swap(fresh.childPoses, entry->childPoses);
        std::swap(fresh.chainPoses, entry->chainPoses);
        std::swap(fresh.scanParts, entry->scanParts);
        fresh.members.clear();
        fresh.shapeMembers.clear();
        fresh.childPoses.clear();
        fresh.chainPoses.clear();
        fresh.scanParts.clear();
        *entry = std::move(fresh);
        entry->remakeBody = entry->body != nullptr;
        entry->rigidbody = &rb;
        entry->serial = nextSerial++;
        bodies.push_back(std::move(entry));
        membershipDirty = structureDirty = true;
        return;
    }
    auto entry = std::make_unique<BodyEntry>();
    entry->rigidbody = &rb;
    entry->serial = nextSerial++;
    rb.physicsHandle = entry.get();
    bodies.push_back(std::move(entry));
    membershipDirty = structureDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& rb) {
    auto* b = static_cast<BodyEntry*>(rb.physicsHandle);
    if (!b || b->dormant) return;
    DetachJoints(*b);
    RemoveBodyFromWorld(*b);
    for (ColliderEntry* m : b->members) {
        m->body = nullptr;
        m->inBodyShape = false;
        m->dirty = true;
    }
    b->members.clear();
    b->parked = false;
    membershipDirty = structureDirty = true;
    b->dormant = true;
    auto it = std::find_if(bodies.begin(), bodies.end(), [b](const auto& x) { return x.get() == b; });
    PutDormant(dormantBodies, std::move(*it));
    bodies.erase(it);
}

void PhysicsWorld::Impl::ForgetBody(Rigidbody& rb) {
    auto* b = static_cast<BodyEntry*>(rb.physicsHandle);
    if (!b || b->rigidbody != &rb) return;
    RemoveBody(rb);
    if (b->waiting) --waitingBodies;
    TakeDormant(dormantBodies, b);
    rb.physicsHandle = nullptr;
}

void PhysicsWorld::Impl::BodyChanged(Rigidbody& rb) {
    auto* b = static_cast<BodyEntry*>(rb.physicsHandle);
    if (!b || b->waiting) return;
    if (b->inWorld && rb.inWorld() && rb.isKinematic() == b->builtKinematic) {
        ApplyBodySettings(*b);
        return;
    }
    b->dirty = structureDirty = true;
}

btRigidBody* PhysicsWorld::Impl::Current(Rigidbody& rb) {
    if (const auto* waiting = static_cast<const BodyEntry*>(rb.physicsHandle); waiting && waiting->waiting) return nullptr;
    Refresh();
    auto* b = static_cast<BodyEntry*>(rb.physicsHandle);
    if (b) SettleVelocity(*b);
    return b && b->inWorld ? b->body.get() : nullptr;
}

// --- membership ---

void PhysicsWorld::Impl::IndexBodies() {
    ++bodyIndexStamp;
    auto order = [](const SceneObject& o, const Rigidbody* rb) {
        const auto& components = o.Components();
        std::size_t i = 0;
        while (i < components.size() && components[i].get() != rb) ++i;
        return i;
    };
    for (auto& b : bodies) {
        const SceneObject& o = b->rigidbody->Object();
        const std::uint32_t index = o.Id().index;
        if (index >= bodyIndex.size()) bodyIndex.resize(index + 64);
        BodySlot& slot = bodyIndex[index];
        // Two bodies on one object: the first in its component list is the one its colliders join.
        if (slot.stamp == bodyIndexStamp && slot.object == o.Id() &&
            order(o, slot.body->rigidbody) < order(o, b->rigidbody))
            continue;
        slot = {bodyIndexStamp, o.Id(), b.get()};
    }
}

BodyEntry* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (const SceneObject* o = &c.Object(); o; o = o->transform().Parent()) {
        const std::uint32_t index = o->Id().index;
        if (index >= bodyIndex.size()) continue;
        const BodySlot& slot = bodyIndex[index];
        if (slot.stamp == bodyIndexStamp && slot.object == o->Id()) return slot.body;
    }
    return nullptr;
}

void PhysicsWorld::Impl::LeaveBody(ColliderEntry& c) {
    BodyEntry* b = c.body;
    if (!b) return;
    // The body's shape still points at this collider's: take the body out until rebuilt.
    if (c.inBodyShape) RemoveBodyFromWorld(*b);
    std::erase(b->members, &c);
    b->dirty = true;
}

void PhysicsWorld::Impl::ResolveMembership() {
    IndexBodies();
    for (auto& c : colliders) {
        BodyEntry* body = FindBody(*c->collider);
        if (body == c->body) continue;
        LeaveBody(*c);
        c->body = body;
        c->inBodyShape = false;
        c->dirty = true;
        if (body) {
            auto at = std::lower_bound(body->members.begin(), body->members.end(), c.get(),
                                       [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });
            body->members.insert(at, c.get());
            body->dirty = true;
        }
        structureDirty = true;
    }
}

void PhysicsWorld::Impl::ReserveForEntries() {
    reserveDue = false;
    const std::size_t colliderCount = colliders.size() + dormantColliders.size();
    const std::size_t bodyCount = bodies.size() + dormantBodies.size();
    // Twice what is needed when short, so a world that keeps growing grows its lists seldom.
    auto room = [](auto& list, std::size_t n) {
        if (list.capacity() < n) list.reserve(2 * n);
    };
    room(colliders, colliderCount);
    room(dormantColliders, colliderCount);
    room(bodies, bodyCount);
    room(dormantBodies, bodyCount);
    room(writeBack, bodyCount);
    room(writeBackOrder, bodyCount);
    // Trigger pairs: about one a collider at a time.
    for (auto* pairs : {&touching, &scanned, &leaves, &enters}) room(*pairs, colliderCount);
    room(dispatcher.candidates, colliderCount);
    // A convex object has one part.
    partsA.reserve(1);
    partsB.reserve(1);
    room(dormantJoints, joints.size() + dormantJoints.size());
    if (!prefilled || waitingColliders + waitingBodies + waitingJoints > 0) KeepBlocks();
}

void PhysicsWorld::Impl::KeepBlocks() {
    BlockNeeds needs;
    if (!prefilled) {
        // Once the world is built: a match's first knock-outs and bursts re-file bodies, make
        // joints, meet new pairs and grow the solver's lists, and the small blocks they take are
        // then on hand (about 270 KB, kept for the program's later worlds too), besides those
        // kept for the entries made ahead, so play does not eat into theirs.
        needs.AddToEveryList(128, 1024);
        prefilled = true;
    }
    // What the entries made ahead take when they first come on: a body (with a compound shape
    // when several colliders make it), a shape, a broadphase entry with its two tree nodes, or a
    // collision object of its own; a joint its constraint.
    const std::size_t waiting = waitingColliders + waitingBodies;
    needs.Add(sizeof(btRigidBody), waitingBodies);
    needs.Add(sizeof(btCollisionObject), waitingColliders);
    needs.Add(sizeof(btDbvtProxy), waiting);
    needs.Add(sizeof(btDbvtNode), 2 * waiting);
    for (const auto& c : dormantColliders) {
        if (!c->waiting) continue;
        switch (c->collider->shape) {
        case ColliderShape::Box: needs.Add(sizeof(btBoxShape), 1); break;
        case ColliderShape::Sphere: needs.Add(sizeof(btSphereShape), 1); break;
        case ColliderShape::Plane: needs.Add(sizeof(FloorPlane), 1); break;
        case ColliderShape::Capsule: needs.Add(sizeof(btCapsuleShape), 1); break;
        }
    }
    for (const auto& b : dormantBodies) {
        if (!b->waiting) continue;
        const std::size_t n = b->expected.colliders;
        if (n == 0) needs.Add(sizeof(btSphereShape), 1);  // its placeholder shape
        if (n < 2 && !b->expected.elsewhere) continue;
        // The compound, its list of parts and its tree of their bounds (a leaf a part and the
        // nodes joining them).
        needs.Add(sizeof(btCompoundShape), 1);
        needs.Add(n * sizeof(btCompoundShapeChild), 1);
        needs.Add(sizeof(btDbvt), 1);
        needs.Add(sizeof(btDbvtNode), 2 * n - 1);
    }
    for (const auto& j : dormantJoints) {
        if (!j->waiting) continue;
        // Each of its two bodies lists it, and the other among those it does not collide with.
        needs.Add(sizeof(btTypedConstraint*), 2);
        needs.Add(sizeof(btCollisionObject*), 2);
        if (j->joint->kind == JointKind::Hinge)
            needs.Add(sizeof(btHingeConstraint), 1);
        else
            needs.Add(sizeof(ConeJoint), 1);
    }
    KeepFreeBlocks(needs);
}

void PhysicsWorld::Impl::Refresh() {
    if (membershipDirty) {
        membershipDirty = false;
        ResolveMembership();
    }
    if (!structureDirty) return;
    structureDirty = false;
    reserveDue = true;
    placements.Invalidate();
    for (auto& b : bodies)
        if (b->dirty) RebuildBody(*b);
    for (auto& c : colliders)
        if (c->dirty) RebuildStandalone(*c);
    for (auto& j : joints)
        if (j->dirty) RebuildJoint(*j);
}

// --- shapes ---

ShapeKey PhysicsWorld::Impl::KeyOf(const Collider& c, Vec3 scale) const {
    return {ShapeSettings::Of(c), scale};
}

bool PhysicsWorld::Impl::BuildShape(ColliderEntry& e, const Pose& pose) {
    const Collider& c = *e.collider;
    const ShapeKey key = KeyOf(c, pose.scale);
    // The same volume (a trigger turned solid, a body rebuilt around it) keeps its shape.
    ShapeKey built = e.key;
    built.own.trigger = key.own.trigger;
    const bool same = e.shape && !e.warned && built == key;
    e.key = key;
    const Vec3 scale = Abs(pose.scale);
    bool& warned = e.warned;
    const Where where{"collider", c.Object().name};
    Vec3 centre = c.center;
    if (!centre.IsFinite()) {
        WarnOnce(warned, "Physics: centre" + where.Text() + " is not finite; using the object's origin");
        centre = Vec3::Zero();
    }
    e.offset = Scale(pose.scale, centre);
    if (same) return true;
    switch (c.shape) {
    case ColliderShape::Box: {
        Vec3 size = c.size;
        if (!size.IsFinite() || size.x < 0 || size.y < 0 || size.z < 0) {
            WarnOnce(warned, "Physics: size" + where.Text() + " must be finite and not negative; using (1, 1, 1)");
            size = Vec3::One();
        }
        const Vec3 half = Scale(size, scale) * 0.5f;
        const btVector3 h(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent));
        auto box = std::make_unique<btBoxShape>(h);
        // Bullet rounds box corners by the margin; keep it small against thin boxes.
        box->setMargin(std::min(0.04f, 0.5f * std::min(h.x(), std::min(h.y(), h.z()))));
        e.shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere: {
        const float radius = CheckedPositive(c.radius, 0.5f, "radius", where, warned);
        e.shape = std::make_unique<btSphereShape>(std::max(radius * MaxOf(scale), kMinExtent));
        break;
    }
    case ColliderShape::Plane:
        e.shape = std::make_unique<FloorPlane>();
        break;
    case ColliderShape::Capsule: {
        int axis = c.axis;
        if (axis < 0 || axis > 2) {
            WarnOnce(warned, "Physics: capsule axis" + where.Text() + " must be 0, 1 or 2; using 1 (y)");
            axis = 1;
        }
        const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
        const float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
        const float radius = std::max(CheckedPositive(c.radius, 0.5f, "radius", where, warned) * across, kMinExtent);
        const float height = CheckedPositive(c.height, 2.0f, "height", where, warned) * along;
        const float cylinder = std::max(height - 2 * radius, 0.0f);
        if (axis == 0)
            e.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 1)
            e.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else
            e.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        break;
    }
    }
    return true;
}

// --- static colliders and a body's extra triggers ---

void PhysicsWorld::Impl::RemoveStandalone(ColliderEntry& c) {
    if (!c.standalone) return;
    world.removeCollisionObject(c.standalone.get());
    c.standalone.reset();
}

void PhysicsWorld::Impl::RebuildStandalone(ColliderEntry& c) {
    RemoveStandalone(c);
    c.dirty = false;
    c.restingAt = 0;
    if (c.body && (c.inBodyShape || c.body->parked)) return;
    const Pose pose = placements.Of(c.collider->Object());
    if (!pose.IsFinite()) {
        WarnOnce(c.warned, "Physics: collider on \"" + c.collider->Object().name +
                               "\" has a non-finite placement; it stays out of the world until it has one");
        c.dirty = structureDirty = true;
        return;
    }
    BuildShape(c, pose);
    const bool trigger = c.collider->isTrigger();
    const bool plane = c.collider->shape == ColliderShape::Plane;
    // Bullet moves nothing unbounded: a plane stays a resting static, put in afresh when moved.
    const bool moving = (c.moving || c.body) && !plane;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape.get());
    object->setWorldTransform(PlacedAt(pose, c.offset));
    object->setUserPointer(&c);
    object->setUserIndex(static_cast<int>(OwnerKind::Collider));
    c.layer = LayerOf(c.collider->Object());
    object->setUserIndex2(c.layer);
    int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    // Movers never sleep (a sleeping one reports nothing); resting statics sleep, so only movers
    // get new bounds each step.
    object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (c.body && c.body->body) object->setIgnoreCollisionCheck(c.body->body.get(), true);
    const int group = moving ? (trigger ? kMovingTrigger : kMovingSolid) : (trigger ? kStaticTrigger : kStaticSolid);
    world.addCollisionObject(object.get(), group, plane ? MaskOf(group) & (kDynamic | kCharacter) : MaskOf(group));
    c.standalone = std::move(object);
    c.lastPose = pose;
}

// --- bodies ---

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyEntry& b) {
    SettleVelocity(b);
    if (!b.inWorld) return;
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::DetachJoints(const BodyEntry& b) {
    for (auto& j : joints) {
        if (j->wantA == &b) j->wantA = nullptr;
        if (j->wantB == &b) j->wantB = nullptr;
        if (j->a != &b && j->b != &b) continue;
        RemoveConstraint(*j);
        j->a = j->b = nullptr;
        j->dirty = structureDirty = true;
    }
}

void PhysicsWorld::Impl::MarkJointsOf(const BodyEntry& b) {
    for (auto& j : joints)
        if (j->wantA == &b || j->wantB == &b || !j->wantA || (!j->wantB && !(j->connectedRef == Ref<Rigidbody>()))) j->dirty = true;
}

void PhysicsWorld::Impl::RebuildBody(BodyEntry& b) {
    SettleVelocity(b);
    Rigidbody& rb = *b.rigidbody;
    RemoveBodyFromWorld(b);
    b.dirty = false;
    b.parked = false;
    Pose pose = placements.Of(rb.Object());
    if (!pose.IsFinite()) {
        WarnOnce(b.warned, "Physics: body on \"" + rb.Object().name +
                               "\" has a non-finite placement; it stays out of the world until it has one");
        b.dirty = structureDirty = true;
        return;
    }

    ReserveMembers(b, b.members.size());

    // Solid colliders make the body's shape; a body of triggers only is itself a trigger. A plane
    // stays on its own, following its object as a static collider would.
    auto isPlane = [](const ColliderEntry* m) { return m->collider->shape == ColliderShape::Plane; };
    b.shapeMembers.clear();
    for (ColliderEntry* m : b.members)
        if (!m->collider->isTrigger() && !isPlane(m)) b.shapeMembers.push_back(m);
    const bool triggerBody = b.shapeMembers.empty();
    if (triggerBody)
        for (ColliderEntry* m : b.members)
            if (!isPlane(m)) b.shapeMembers.push_back(m);
    for (ColliderEntry* m : b.members) {
        const bool inShape = std::find(b.shapeMembers.begin(), b.shapeMembers.end(), m) != b.shapeMembers.end();
        m->inBodyShape = inShape;
        if (inShape) {
            RemoveStandalone(*m);
            m->dirty = false;
        } else {
            m->dirty = true;  // an extra trigger following the body, built after the bodies
        }
    }

    const Quat inverse = pose.rotation.Inverse();
    b.childPoses.clear();
    b.chainPoses.clear();
    b.membersElsewhere = false;
    for (ColliderEntry* m : b.shapeMembers) {
        const Pose child = placements.Of(m->collider->Object());
        BuildShape(*m, child);
        b.childPoses.push_back(RelativeTo(pose.position, inverse, child));
        b.chainPoses.push_back(ChainTo(m->collider->Object(), rb.Object()));
        if (&m->collider->Object() != &rb.Object()) b.membersElsewhere = true;
    }

    std::unique_ptr<btCollisionShape> oldCompound = std::move(b.compound);
    btCollisionShape* shape = nullptr;
    if (b.shapeMembers.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = b.placeholder.get();
        b.com = Vec3::Zero();
    } else if (b.shapeMembers.size() == 1 && !b.membersElsewhere) {
        shape = b.shapeMembers[0]->shape.get();
        b.com = b.shapeMembers[0]->offset;
    } else {
        // The centre of mass is the volume-weighted middle of the parts.
        Vec3 sum;
        float total = 0;
        std::vector<Vec3>& centres = centreScratch;
        centres.clear();
        for (std::size_t i = 0; i < b.shapeMembers.size(); ++i) {
            const Pose& rel = b.childPoses[i];
            centres.push_back(rel.position + rel.rotation * b.shapeMembers[i]->offset);
            const float v = VolumeOf(*b.shapeMembers[i]);
            sum += centres.back() * v;
            total += v;
        }
        b.com = sum / total;
        b.scanParts.reserve(b.shapeMembers.size());
        const int n = static_cast<int>(b.shapeMembers.size());
        // The same parts (a rebuild for a trigger or kinematic switch) are placed again in the
        // compound they already form; only other parts make a new one.
        auto* reused = static_cast<btCompoundShape*>(oldCompound.get());
        if (reused && reused->getNumChildShapes() == n) {
            for (int i = 0; i < n && reused; ++i)
                if (reused->getChildShape(i) != b.shapeMembers[static_cast<std::size_t>(i)]->shape.get()) reused = nullptr;
        } else {
            reused = nullptr;
        }
        if (reused) {
            for (int i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(i);
                reused->updateChildTransform(i, ToBt(centres[k] - b.com, b.childPoses[k].rotation), false);
            }
            reused->recalculateLocalAabb();
            b.compound = std::move(oldCompound);
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, n);
            for (std::size_t i = 0; i < b.shapeMembers.size(); ++i)
                compound->addChildShape(ToBt(centres[i] - b.com, b.childPoses[i].rotation), b.shapeMembers[i]->shape.get());
            b.compound = std::move(compound);
        }
        shape = b.compound.get();
    }

    if (!b.body || b.remakeBody) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        if (b.body) {
            // A body switched back on starts as a new one, in the memory it already has.
            b.body->~btRigidBody();
            new (b.body.get()) btRigidBody(info);
        } else {
            b.body = std::make_unique<btRigidBody>(info);
        }
        b.remakeBody = false;
        b.body->setUserPointer(&b);
        b.body->setUserIndex(static_cast<int>(OwnerKind::Body));
        b.builtKinematic = true;
    } else {
        b.body->setCollisionShape(shape);
    }
    oldCompound.reset();

    int flags = b.body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (triggerBody) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    const btTransform placed = PlacedAt(pose, b.com);
    b.body->setWorldTransform(placed);
    b.body->setInterpolationWorldTransform(placed);
    ApplyBodySettings(b);

    b.layer = LayerOf(rb.Object());
    b.body->setUserIndex2(b.layer);
    b.lastWritten = pose;
    b.parked = !rb.inWorld();
    MarkJointsOf(b);
    if (b.parked) return;
    int group = 0;
    if (!b.shapeMembers.empty()) {
        if (triggerBody)
            group = kMovingTrigger;
        else
            group = rb.isKinematic() ? kMovingSolid : kDynamic;
    }
    world.addRigidBody(b.body.get(), group, MaskOf(group));
    b.inWorld = true;
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyEntry& b) {
    if (!b.body) return;
    SettleVelocity(b);
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    const Where where{"body", rb.Object().name};
    float mass = rb.mass;
    if (!std::isfinite(mass) || mass <= 0) {
        WarnOnce(b.warned, "Physics: mass" + where.Text() + " must be a finite value above 0; using 1");
        mass = 1;
    }
    const float drag = CheckedPositive(rb.drag, 0, "drag", where, b.warned);
    const float angularDrag = CheckedPositive(rb.angularDrag, 0.05f, "angular drag", where, b.warned);
    b.builtMass = rb.mass;
    b.builtDrag = rb.drag;
    b.builtAngularDrag = rb.angularDrag;

    const bool kinematic = rb.isKinematic();
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.setAngularFactor(rb.freezeRotation() ? 0.0f : 1.0f);
        if (rb.freezeRotation()) body.setAngularVelocity(btVector3(0, 0, 0));
        body.updateInertiaTensor();
        int gyroscopic = body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        if (appliedGyroscopic) gyroscopic |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        body.setFlags(gyroscopic);
        // A plain setActivationState is ignored while DISABLE_DEACTIVATION holds.
        if (b.builtKinematic) body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    b.builtKinematic = kinematic;

    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(appliedGravity));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(DampingFor(drag), DampingFor(angularDrag));
}

}  // namespace tiltyard
