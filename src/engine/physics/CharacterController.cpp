// Our own sweep-based collide-and-slide: it moves inside the Move() call (the game calls it every
// frame, not per physics step), climbs exactly up to stepOffset, and reports ground honestly.
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Misuse.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsInternal.h"

namespace tiltyard {

using namespace physics;

namespace {

constexpr int kSlideIterations = 4;
constexpr float kTiny = 1e-6f;

// A query as the character's capsule makes it: it meets what a character meets, and of that
// only solid objects other than itself (triggers are passed through).
template <class Base>
class CharacterQuery : public Base {
public:
    template <class... Args>
    explicit CharacterQuery(const btCollisionObject* self, Args&&... args) : Base(std::forward<Args>(args)...), self_(self) {
        this->m_collisionFilterGroup = kCharacter;
        this->m_collisionFilterMask = MaskOf(kCharacter);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == self_ || !other->hasContactResponse()) return false;
        return Base::needsCollision(proxy);
    }

protected:
    const btCollisionObject* self_;
};

// The nearest solid hit facing the motion.
class SweepCallback final : public CharacterQuery<btCollisionWorld::ConvexResultCallback> {
public:
    SweepCallback(const btCollisionObject* self, btVector3 motion) : CharacterQuery(self), motion_(motion) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Touching surfaces we move away from do not block.
        if (normal.dot(motion_) >= 0) return 1;
        if (result.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = result.m_hitFraction;
            normal_ = normal;
            point_ = result.m_hitPointLocal;  // world space for convex sweeps
        }
        return result.m_hitFraction;
    }
    btVector3 normal_{0, 1, 0};
    btVector3 point_{0, 0, 0};

private:
    btVector3 motion_;
};

// The nearest solid surface along a short ray, as the capsule's sweeps see the world.
using ProbeCallback = CharacterQuery<btCollisionWorld::ClosestRayResultCallback>;

// The deepest overlap with a solid collider, to push the capsule out before it moves.
class OverlapCallback final : public CharacterQuery<btCollisionWorld::ContactResultCallback> {
public:
    explicit OverlapCallback(const btCollisionObject* self) : CharacterQuery(self) {}
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
        if (point.getDistance() >= depth_) return 0;
        depth_ = point.getDistance();
        // The normal points from the other object towards the capsule when the capsule is A.
        push_ = a->getCollisionObject() == self_ ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        return 0;
    }
    btScalar depth_ = 0;
    btVector3 push_{0, 0, 0};
};

}  // namespace

void CharacterController::Move(Vec3 motion) {
    if (!physicsHandle) {
        static bool warned = false;
        WarnOnce(warned, "Physics: CharacterController.Move on \"" + Object().name + "\", which is not active; ignored");
        return;
    }
    if (!motion.IsFinite()) {
        ReportMisuse("Physics: CharacterController.Move on \"" + Object().name + "\" with a non-finite motion; ignored");
        return;
    }
    GetScene().Physics().Internal().MoveCharacter(*this, motion);
}

void CharacterController::OnLiveChanged(bool live) {
    if (live)
        GetScene().Physics().Internal().AddCharacter(*this);
    else if (physicsHandle)
        GetScene().Physics().Internal().RemoveCharacter(*this);
}

void PhysicsWorld::Impl::AddCharacter(CharacterController& cc) {
    if (cc.physicsHandle) return;
    auto entry = std::make_unique<CharacterEntry>();
    entry->controller = &cc;
    cc.physicsHandle = entry.get();
    characters.push_back(std::move(entry));
}

void PhysicsWorld::Impl::RemoveCharacter(CharacterController& cc) {
    auto* e = static_cast<CharacterEntry*>(cc.physicsHandle);
    if (!e) return;
    if (e->object) world.removeCollisionObject(e->object.get());
    cc.physicsHandle = nullptr;
    std::erase_if(characters, [e](const auto& x) { return x.get() == e; });
}

namespace {

struct Capsule {
    float radius, height;
};

Capsule SizeOf(const CharacterController& cc, Vec3 scale, bool& warned) {
    const float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
    float radius = cc.radius, height = cc.height;
    if (!std::isfinite(radius) || radius <= 0) {
        WarnOnce(warned, "Physics: character radius on \"" + cc.Object().name + "\" must be above 0; using 0.5");
        radius = 0.5f;
    }
    if (!std::isfinite(height) || height < 0) {
        WarnOnce(warned, "Physics: character height on \"" + cc.Object().name + "\" must be finite and not negative; using 2");
        height = 2;
    }
    radius *= across > 0 ? across : 1;
    height *= std::fabs(scale.y) > 0 ? std::fabs(scale.y) : 1;
    return {radius, std::max(height, 2 * radius)};
}

}  // namespace

void PhysicsWorld::Impl::MoveCharacter(CharacterController& cc, Vec3 motion) {
    Refresh();
    auto& e = *static_cast<CharacterEntry*>(cc.physicsHandle);
    placements.Invalidate();
    const Pose pose = placements.Of(cc.Object());
    if (!pose.IsFinite()) return;
    const Capsule size = SizeOf(cc, pose.scale, e.warned);
    if (!e.object || size.radius != e.builtRadius || size.height != e.builtHeight) {
        if (e.object) world.removeCollisionObject(e.object.get());
        e.shape = std::make_unique<btCapsuleShape>(size.radius, size.height - 2 * size.radius);
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape.get());
        e.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        e.object->setUserIndex(static_cast<int>(OwnerKind::Character));
        e.object->forceActivationState(DISABLE_DEACTIVATION);
        world.addCollisionObject(e.object.get(), kCharacter, MaskOf(kCharacter));
        e.builtRadius = size.radius;
        e.builtHeight = size.height;
    }
    const Vec3 centreOffset = pose.rotation * Scale(pose.scale, cc.center.IsFinite() ? cc.center : Vec3::Zero());
    const Vec3 start = pose.position + centreOffset;
    const float skin = std::clamp(std::isfinite(cc.skinWidth) ? cc.skinWidth : 0.02f, 0.001f, size.radius * 0.5f);
    const float step = std::clamp(std::isfinite(cc.stepOffset) ? cc.stepOffset : 0.3f, 0.0f, size.height);
    const float minGroundY = std::cos(Clamp(std::isfinite(cc.slopeLimit) ? cc.slopeLimit : 45, 0, 90) * kDegToRad);
    btCollisionObject* self = e.object.get();
    btCapsuleShape& shape = *e.shape;
    auto place = [&](Vec3 p) { self->setWorldTransform(ToBt(p, Quat::Identity())); };

    // Out of anything the capsule already overlaps (a collider moved into it).
    Vec3 position = start;
    for (int i = 0; i < kSlideIterations; ++i) {
        place(position);
        OverlapCallback overlap(self);
        world.contactTest(self, overlap);
        if (overlap.depth_ >= -kTiny) break;
        position += FromBt(overlap.push_) * (-overlap.depth_ + skin * 0.5f);
    }

    // A step is measured from the ground the character stood on (its feet, when airborne or
    // moved by the game since), not from where its rounded bottom happens to perch.
    const float feet = position.y - size.height * 0.5f;
    const bool stoodOnGround = cc.grounded_ && pose.position == cc.movedTo_;
    const float highestGround = (stoodOnGround ? cc.groundHeight_ : feet) + std::max(motion.y, 0.0f) + step + skin;
    // The rounded bottom meets a step's edge with a slanted normal; what decides is the surface
    // the edge belongs to, probed just beyond the contact, away from the capsule's axis. Gives
    // that surface's height, or NaN when there is no walkable one.
    const float probe = std::clamp(size.radius * 0.1f, 0.01f, 0.05f);
    auto EdgeSurface = [&](Vec3 point, Vec3 centre) {
        constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
        Vec3 out{point.x - centre.x, 0, point.z - centre.z};
        const float bottomSphere = centre.y - (size.height * 0.5f - size.radius);
        if (out.SquaredLength() < kTiny || point.y > bottomSphere) return kNone;
        const Vec3 above = point + Normalized(out) * probe + Vec3{0, probe, 0};
        const Vec3 below = above - Vec3{0, 2 * probe, 0};
        ProbeCallback ray(self, ToBt(above), ToBt(below));
        world.rayTest(ToBt(above), ToBt(below), ray);
        if (!ray.hasHit() || ray.m_hitNormalWorld.normalized().y() < minGroundY) return kNone;
        return ray.m_hitPointWorld.y();
    };

    bool grounded = false;
    float groundHeight = 0;
    enum class Phase { Up, Across, Down };
    // Sweeps and slides along what it meets. Across, everything is a wall that only takes motion
    // away (so nothing taller than the step is climbed); down, walkable ground stops the move.
    auto slide = [&](Vec3 from, Vec3 delta, Phase phase) {
        for (int i = 0; i < kSlideIterations; ++i) {
            const float length = delta.Length();
            if (length < kTiny) break;
            SweepCallback sweep(self, ToBt(delta));
            world.convexSweepTest(&shape, ToBt(from, Quat::Identity()), ToBt(from + delta, Quat::Identity()), sweep, 0);
            if (!sweep.hasHit()) {
                from += delta;
                break;
            }
            const float travel = std::max(0.0f, sweep.m_closestHitFraction * length - skin);
            from += delta * (travel / length);
            Vec3 normal = Normalized(FromBt(sweep.normal_));
            if (phase == Phase::Down) {
                const Vec3 point = FromBt(sweep.point_);
                const float ground = normal.y >= minGroundY ? point.y : EdgeSurface(point, from);
                if (ground <= highestGround) {  // false for NaN
                    grounded = true;
                    groundHeight = ground;
                    break;
                }
            }
            if (phase == Phase::Across) {
                const Vec3 flat{normal.x, 0, normal.z};
                if (flat.SquaredLength() < kTiny) break;
                normal = Normalized(flat);
            }
            Vec3 rest = delta * (1 - travel / length);
            rest -= normal * Dot(rest, normal);
            delta = rest;
        }
        return from;
    };

    const Vec3 horizontal{motion.x, 0, motion.z};
    const float lift = horizontal.SquaredLength() > kTiny * kTiny ? step : 0.0f;
    Vec3 raised = slide(position, {0, lift + std::max(motion.y, 0.0f), 0}, Phase::Up);
    const float climbed = std::clamp(raised.y - position.y, 0.0f, lift);
    raised = slide(raised, horizontal, Phase::Across);
    const Vec3 end = slide(raised, {0, -(climbed + std::max(-motion.y, 0.0f)), 0}, Phase::Down);

    const Vec3 moved = end - start;
    cc.grounded_ = grounded;
    cc.groundHeight_ = groundHeight;
    const float dt = FrameDelta();
    cc.velocity_ = dt > 0 ? moved / dt : Vec3::Zero();
    place(end);
    world.updateSingleAabb(self);
    cc.GetTransform().SetPosition(end - centreOffset);
    placements.Invalidate();
    cc.movedTo_ = placements.Of(cc.Object()).position;
}

}  // namespace tiltyard
