#pragma once
// Bullet stays behind this header: only the physics layer's own sources include it.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "engine/ObjectId.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiltyard {

class SceneObject;
class Rigidbody;
class Joint;
class CharacterController;
class Collider2D;

namespace physics {

// A world placement as Transform derives it.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    bool operator==(const Pose&) const = default;
    bool IsFinite() const { return position.IsFinite() && rotation.IsFinite() && scale.IsFinite(); }
};

// `child` in the frame of a placement at `position` whose inverted rotation is `inverse` (passed
// in, so a walk over many children inverts it once); the child's world scale is kept.
inline Pose RelativeTo(Vec3 position, Quat inverse, const Pose& child) {
    return {inverse * (child.position - position), (inverse * child.rotation).Normalized(), child.scale};
}
// `object`'s placement in the frame of its ancestor `top`, from the transforms' own fields alone:
// unlike one taken from world placements, it stays bit for bit the same while neither moves
// against the other, wherever the two go together.
Pose ChainTo(const SceneObject& object, const SceneObject& top);

// Whether two plain values hold the same bytes.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 position, Quat rotation) { return btTransform(ToBt(rotation), ToBt(position)); }
// Where a point of an object (`offset`, in its scaled frame) sits in the world, turned as the object.
inline btTransform PlacedAt(const Pose& pose, Vec3 offset) { return ToBt(pose.position + pose.rotation * offset, pose.rotation); }

// World placements of scene objects for one sync pass: each object is derived once, from its
// parent's, with the same arithmetic as Transform; an object untouched since it was last derived
// (by its transform's stamp), whose parent's pose is as it was, keeps the pose it had. It also
// notices an object seen with another parent than last time (or for the first time), which may
// change what body a collider is in.
class PlacementCache {
public:
    void Invalidate() { ++stamp_; }
    // Valid until the next call (which may grow the slots). An object already placed in this
    // pass is answered inline: most calls are those.
    const Pose& Of(const SceneObject& object) {
        const std::uint32_t index = object.Id().index;
        if (index < slots_.size() && slots_[index].stamp == stamp_) return slots_[index].pose;
        return Derive(object);
    }
    bool TakeHierarchyChanged() { return std::exchange(hierarchyChanged_, false); }
    // Whether neither the object nor any of its ancestors has changed (local values or parent)
    // since the placement clock read `since`.
    static bool UntouchedSince(const SceneObject& object, std::uint64_t since) {
        for (const SceneObject* o = &object; o; o = o->transform().Parent())
            if (o->transform().ChangedAt() > since) return false;
        return true;
    }
    // Placements worked out afresh so far (the others were known to be as last time).
    std::uint64_t Derived() const { return derived_; }

private:
    const Pose& Derive(const SceneObject& object);
    struct Slot {
        std::uint64_t stamp = 0;
        Pose pose;
        ObjectId self, parent;
        std::uint32_t version = 0;     // bumped whenever the pose changes
        std::uint32_t parentVersion = 0;
        std::uint64_t derivedAt = 0;   // the placement clock when it was last derived or found as it was
    };
    std::vector<Slot> slots_;
    std::uint64_t stamp_ = 1;
    std::uint64_t derived_ = 0;
    bool hierarchyChanged_ = false;
};

// Collision groups. Only pairs that can matter meet: anything with a simulated body, and a
// trigger with anything that is not a character; resting statics never meet each other.
enum Group : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kMovingSolid = 1 << 2,  // kinematic bodies and static colliders that have moved
    kMovingTrigger = 1 << 3,
    kDynamic = 1 << 4,
    kCharacter = 1 << 5,
};
int MaskOf(int group);

// A collider's own settings. Compared by value as part of a built shape's key; compared bit for
// bit by a resting static, since the same bits compare the same way against a built key as they
// did before, so a match needs no second look at the key.
struct ShapeSettings {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center, size;
    float radius = 0, height = 0;
    int axis = 1;
    bool trigger = false;
    static ShapeSettings Of(const Collider& c) { return {c.shape, c.center, c.size, c.radius, c.height, c.axis, c.isTrigger()}; }
    bool operator==(const ShapeSettings&) const = default;
    bool Same(const ShapeSettings& o) const {
        return shape == o.shape && SameBits(center, o.center) && SameBits(size, o.size) && SameBits(radius, o.radius) &&
               SameBits(height, o.height) && axis == o.axis && trigger == o.trigger;
    }
};

// What a collider's Bullet shape was built from; a change means a rebuild.
struct ShapeKey {
    ShapeSettings own;
    Vec3 scale;
    bool operator==(const ShapeKey&) const = default;
};

struct BodyEntry;
struct ColliderPart;

enum class OwnerKind { Collider = 1, Body = 2, Character = 3 };

struct ColliderEntry {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    BodyEntry* body = nullptr;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;  // centred on the collider's centre
    Vec3 offset;                              // that centre in the object's frame, scaled
    std::unique_ptr<btCollisionObject> standalone;  // static colliders and a body's extra triggers
    bool inBodyShape = false;
    bool dormant = false;  // its collider is switched off; kept for when it comes back
    // Made ahead for a collider not live yet (on a pooled object that starts switched off): it
    // waits with the switched-off ones and counts as no entry until the collider first goes live.
    bool waiting = false;
    std::size_t dormantSlot = 0;  // its place among the switched-off entries
    bool moving = false;
    int layer = 0;  // its object's, when it was put in the world
    bool dirty = true;
    Pose lastPose;
    // A resting static found in place, with its shape as built: the placement clock's reading
    // then, and its settings, so a later sync that finds its chain untouched and its settings as
    // they were need not place it again. 0: not.
    std::uint64_t restingAt = 0;
    ShapeSettings restingSettings;
    bool warned = false;
    // Its placement and bounds in the world for the current contact scan.
    std::uint64_t scanStamp = 0;
    btTransform scanPlacement;
    btVector3 scanLow, scanHigh;
};

struct JointEntry;

// The colliders expected to join a body made ahead.
struct ExpectedMembers {
    std::size_t colliders = 0;
    bool elsewhere = false;  // some on other objects than the body's
};

struct BodyEntry {
    Rigidbody* rigidbody = nullptr;
    std::uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> compound;  // when the body's shape is not a single collider's
    std::unique_ptr<btCollisionShape> placeholder;
    std::vector<ColliderEntry*> members;       // by serial
    std::vector<ColliderEntry*> shapeMembers;  // compound child order
    std::vector<Pose> childPoses;              // shape members' placements relative to the body's object
    std::vector<Pose> chainPoses;              // the same, from their objects' own placements up to it
    Vec3 com;                                  // body origin in the object's frame, scaled
    bool inWorld = false;
    bool parked = false;  // built, but kept out of the world (Rigidbody::SetInWorld)
    bool dormant = false;  // its Rigidbody is switched off; kept for when it comes back
    bool waiting = false;  // made ahead, not live yet (as a collider's)
    ExpectedMembers expected;  // made ahead: the colliders expected to join it
    std::size_t dormantSlot = 0;
    bool remakeBody = false;  // back from dormant: the Bullet body is made afresh at the rebuild
    bool dirty = true;
    int layer = 0;  // its object's, when it was put in the world
    bool builtKinematic = true;
    bool membersElsewhere = false;  // some shape member sits on another object
    float builtMass = 0, builtDrag = -1, builtAngularDrag = -1;
    Pose lastWritten;
    bool warned = false;
    // A kinematic body without contact response: its velocity over the last step is worked out
    // only when something reads it (SettleVelocity), from the placement before that step.
    bool velocityDeferred = false;
    btTransform movedFrom = btTransform::getIdentity();
    float movedOver = 0;
    // Its parts for the current contact scan, when its shape is a compound.
    std::uint64_t scanStamp = 0;
    std::vector<ColliderPart> scanParts;
};

// What a joint's constraint was last set from, besides its fixed frames and bodies.
struct JointSettings {
    Vec3 comA, comB;           // the bodies' centres of mass its frames are placed about
    float limits[2] = {0, 0};  // swing and twist of a cone, low and high of a hinge (radians)
    bool enabled = false;
    // Bit for bit, so a value that merely compares equal (a zero's sign) still counts as a change.
    bool Same(const JointSettings& o) const {
        return SameBits(comA, o.comA) && SameBits(comB, o.comB) && SameBits(limits, o.limits) && enabled == o.enabled;
    }
};

struct JointEntry {
    Joint* joint = nullptr;
    std::uint64_t serial = 0;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;
    // The entries its bodies had when last rebuilt, formed or not: a rebuilt body marks only
    // the joints that name it (or could not find their bodies) for rebuilding.
    BodyEntry* wantA = nullptr;
    BodyEntry* wantB = nullptr;
    Rigidbody* connected = nullptr;
    Ref<Rigidbody> connectedRef;  // the joint's reference when it was last rebuilt
    std::unique_ptr<btTypedConstraint> constraint;
    bool constraintInWorld = false;  // kept, but out of the world, while a body is out
    bool dormant = false;  // its joint is switched off; kept for when it comes back
    bool waiting = false;  // made ahead, not live yet (as a collider's)
    // The last constraint it let go of: its memory takes the next one of its kind.
    std::unique_ptr<btTypedConstraint> spareConstraint;
    bool spareHinge = false;
    bool framesKnown = false;
    // Joint frames in each object's (unscaled) frame.
    btTransform localA = btTransform::getIdentity(), localB = btTransform::getIdentity();
    bool dirty = true;
    bool warned = false;
    bool builtHinge = false;  // the constraint's kind, fixed when it was made
    JointSettings applied;
};

struct CharacterEntry {
    CharacterController* controller = nullptr;
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btCollisionObject> object;
    float builtRadius = -1, builtHeight = -1;
    bool warned = false;
};

struct Collider2DEntry {
    Collider2D* collider = nullptr;
    std::uint64_t serial = 0;
};

// One trigger contact, its colliders ordered by registration (their serials).
template <class C>
struct ContactPair {
    std::uint64_t first = 0, second = 0;
    C* a = nullptr;
    C* b = nullptr;
    bool operator<(const ContactPair& o) const { return first != o.first ? first < o.first : second < o.second; }
    bool operator==(const ContactPair& o) const { return first == o.first && second == o.second; }
};
using TriggerPair = ContactPair<Collider>;
using Pair2D = ContactPair<Collider2D>;

// A 2D collider placed on the overlay: a circle, or a box turned by its angle.
struct Shape2D {
    bool circle = true;
    float x = 0, y = 0;
    float radius = 0;
    float halfWidth = 0, halfHeight = 0;
    float cosine = 1, sine = 0;
};

// A broadphase pair with a trigger on either side, noted during the step and tested after it.
struct TriggerCandidate {
    const btCollisionObject* a = nullptr;
    const btCollisionObject* b = nullptr;
};

// The broadphase's pair filter: collision groups first, then the layer table. Each collider's
// and body's Bullet object carries its layer as its second user index (a character's is left
// at Bullet's -1: it meets every layer).
class LayerFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    std::uint32_t meets[PhysicsWorld::kLayers];  // per layer, a bit for each layer it meets
};
// Whether a number names one of the world's layers; an object on none counts as on layer 0.
bool IsLayer(int layer);
int LayerOf(const SceneObject& object);

// Keeps pairs with a trigger out of Bullet's narrowphase, which would work out contact points
// and penetration depths nobody uses (the costliest part of a step with bodies inside trigger
// volumes): such pairs are only noted here, and tested for overlap after the step.
class TriggerDispatcher final : public btCollisionDispatcher {
public:
    explicit TriggerDispatcher(btCollisionConfiguration* configuration);
    std::vector<TriggerCandidate> candidates;
};

// The velocity a deferred kinematic body would have had from Bullet's own save, bit for bit.
inline void SettleVelocity(BodyEntry& b) {
    if (!b.velocityDeferred || !b.body) return;
    b.velocityDeferred = false;
    btRigidBody& body = *b.body;
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(b.movedFrom, body.getInterpolationWorldTransform(), b.movedOver, linear, angular);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.setInterpolationLinearVelocity(linear);
    body.setInterpolationAngularVelocity(angular);
}

// Bullet's world, but for one pass: before each step Bullet works out every simulated body's next
// placement to find the fast ones to sweep, and only then asks whether any body sweeps at all.
// None sweeps unless given a sweep threshold, so without one the pass only lets go of the
// contacts an earlier sweep left.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    // A kinematic body's velocity is worked out from its moves only for the solver, which reads
    // it in contacts; a body with no contact response is in none, so it is only brought up to
    // date (its last placement) without one.
    void saveKinematicState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
            auto* entry = static_cast<BodyEntry*>(body->getUserPointer());
            if (body->hasContactResponse() || !entry || timeStep == 0) {
                if (entry) entry->velocityDeferred = false;
                body->saveKinematicState(timeStep);
                continue;
            }
            entry->movedFrom = body->getInterpolationWorldTransform();
            entry->movedOver = timeStep;
            entry->velocityDeferred = true;
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
    }
    void createPredictiveContacts(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() > 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        releasePredictiveContacts();
    }
};

// Bullet's solver with its working lists grown once, at the world's creation, to what a match's
// thrown riders and debris need, rather than step by step as they first fly.
class Solver final : public btSequentialImpulseConstraintSolver {
public:
    Solver() {
        m_tmpSolverBodyPool.reserve(128);
        m_tmpSolverContactConstraintPool.reserve(256);
        m_tmpSolverContactFrictionConstraintPool.reserve(512);
        m_tmpSolverNonContactConstraintPool.reserve(256);
        m_orderTmpConstraintPool.reserve(256);
        m_orderNonContactConstraintPool.reserve(256);
        m_orderFrictionConstraintPool.reserve(512);
        m_tmpConstraintSizesPool.reserve(128);
    }
};

// One convex part of a Bullet object: a collider, placed in the world for this scan.
struct ColliderPart {
    ColliderEntry* entry = nullptr;
    const btConvexShape* shape = nullptr;
};

// Which component a warning is about, put into words only when one is said.
struct Where {
    std::string_view kind;  // "body", "collider"
    const std::string& name;
    std::string Text() const;  // ` of the body on "Horse"`
};
// A readable value or a safe default, said once per component.
float CheckedPositive(float value, float fallback, std::string_view what, const Where& where, bool& warned);
void WarnOnce(bool& warned, std::string_view message);

}  // namespace physics

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    // Registration from the components' live changes.
    void AddCollider(Collider& c);
    // A collider attached to an object that is switched off gets its entry now, so its first use
    // in play (a pooled piece's first burst) makes none.
    void PrepareCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // The collider is destroyed: its entry goes, switched off or not.
    void ForgetCollider(Collider& c);
    void ColliderChanged(Collider& c);
    void AddBody(Rigidbody& rb);
    void PrepareBody(Rigidbody& rb, physics::ExpectedMembers members);
    void RemoveBody(Rigidbody& rb);
    void ForgetBody(Rigidbody& rb);
    void BodyChanged(Rigidbody& rb);
    void AddJoint(Joint& j);
    void PrepareJoint(Joint& j);
    void KeepBlocks();
    void RemoveJoint(Joint& j);
    void ForgetJoint(Joint& j);
    void AddCharacter(CharacterController& cc);
    void RemoveCharacter(CharacterController& cc);
    void AddCollider2D(Collider2D& c);
    void RemoveCollider2D(Collider2D& c);

    // Brings pending structure (memberships, shapes, bodies, joints) into Bullet's world.
    void Refresh();
    // The body's Bullet object, current; null when the body is not in the world.
    btRigidBody* Current(Rigidbody& rb);

    void Step(float dt);
    void MoveCharacter(CharacterController& cc, Vec3 motion);

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration configuration;
    physics::TriggerDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    physics::LayerFilter layerFilter;
    physics::Solver solver;
    physics::DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<physics::ColliderEntry>> colliders;
    std::vector<std::unique_ptr<physics::BodyEntry>> bodies;
    // Entries of switched-off colliders and bodies, out of every pass until switched on again.
    std::vector<std::unique_ptr<physics::ColliderEntry>> dormantColliders;
    std::vector<std::unique_ptr<physics::BodyEntry>> dormantBodies;
    std::vector<std::unique_ptr<physics::JointEntry>> joints;
    std::vector<std::unique_ptr<physics::JointEntry>> dormantJoints;
    std::vector<std::unique_ptr<physics::CharacterEntry>> characters;
    std::vector<physics::Collider2DEntry> colliders2D;
    std::uint64_t nextSerial = 1;
    bool membershipDirty = false;
    bool structureDirty = false;
    bool reserveDue = true;
    bool prefilled = false;
    // Entries made ahead that have not come on yet.
    std::size_t waitingColliders = 0, waitingBodies = 0, waitingJoints = 0;
    Vec3 appliedGravity{0, 0, 0};
    bool appliedGyroscopic = true;
    int requestedIterations = 10;
    physics::PlacementCache placements;
    // Each object's first registered body, by object slot, rebuilt for each membership pass.
    struct BodySlot {
        std::uint64_t stamp = 0;
        ObjectId object;
        physics::BodyEntry* body = nullptr;
    };
    std::vector<BodySlot> bodyIndex;
    std::uint64_t bodyIndexStamp = 0;

    std::vector<physics::TriggerPair> touching;  // trigger pairs in contact after the last step
    std::vector<physics::TriggerPair> scanned;
    std::vector<physics::ColliderPart> partsA, partsB;
    std::uint64_t scanStamp = 0;
    std::vector<physics::TriggerPair> leaves, enters;
    std::vector<physics::Pair2D> touching2D, scanned2D, enters2D;
    std::vector<physics::Shape2D> shapes2D;
    std::vector<physics::BodyEntry*> writeBack;
    std::vector<Vec3> centreScratch;  // a compound's part centres while it is built
    // (depth, position in writeBack), kept between steps so writing back allocates nothing.
    std::vector<std::pair<int, std::size_t>> writeBackOrder;

private:
    // Structure (PhysicsBodies.cpp).
    // Room in the entry and per-step lists for what the world now holds, so steps and components
    // switched off and on again do not grow them. Done as a step begins: never while a list is
    // being walked (deliveries may switch colliders, which refreshes the structure).
    void ReserveForEntries();
    void ResolveMembership();
    void RebuildBody(physics::BodyEntry& b);
    void RemoveBodyFromWorld(physics::BodyEntry& b);
    void RebuildStandalone(physics::ColliderEntry& c);
    void RemoveStandalone(physics::ColliderEntry& c);
    bool BuildShape(physics::ColliderEntry& c, const physics::Pose& pose);
    physics::ShapeKey KeyOf(const Collider& c, Vec3 scale) const;
    // The body a collider belongs to: the nearest body up its chain, from the index below.
    physics::BodyEntry* FindBody(const Collider& c) const;
    void IndexBodies();
    // The collider drops out of the body it was in, if any; the body is rebuilt later.
    void LeaveBody(physics::ColliderEntry& c);
    void ApplyBodySettings(physics::BodyEntry& b);
    void DetachJoints(const physics::BodyEntry& b);
    void MarkJointsOf(const physics::BodyEntry& b);
    void RebuildJoint(physics::JointEntry& j);
    void RemoveConstraint(physics::JointEntry& j);

    // Step phases (PhysicsWorld.cpp).
    void SyncIn();
    void SyncBody(physics::BodyEntry& b);
    void SyncStandalone(physics::ColliderEntry& c, const physics::Pose& pose);
    void WriteBack();

    // Contacts (PhysicsContacts.cpp).
    void ScanTriggers();
    void DeliverTriggers();
    void Deliver2D();
    // The convex parts of a Bullet object for this scan: a compound body's kept on its entry,
    // anything else's in `single`.
    const std::vector<physics::ColliderPart>& PartsOf(const btCollisionObject& object, std::vector<physics::ColliderPart>& single);
};

}  // namespace tiltyard
