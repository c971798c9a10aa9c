// Trigger contacts: the broadphase pairs with a trigger, tested for overlap after the step, then
// handed out one at a time.
#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/PhysicsInternal.h"

namespace tiltyard {

using namespace physics;

namespace {

// Each delivery re-checks, since an earlier one may have switched either side off.
bool StillLive(const Component& c) { return c.IsActiveAndEnabled() && !c.GetScene().IsDestroyPending(c.Object()); }

// Hands a contact to its first collider's object, then to its second's, as long as both stay live.
template <class Pair, class Deliver>
void ToBothSides(const Pair& p, Deliver deliver) {
    if (!StillLive(*p.a) || !StillLive(*p.b)) return;
    deliver(p.a->Object(), *p.b);
    if (!StillLive(*p.a) || !StillLive(*p.b)) return;
    deliver(p.b->Object(), *p.a);
}

// Walks two sorted sets at once: what only `before` has left, what only `after` has entered.
template <class Pair>
void Diff(const std::vector<Pair>& before, const std::vector<Pair>& after, std::vector<Pair>* left, std::vector<Pair>& entered) {
    // Both sets must be sorted by the pairs' own order and hold no pair twice, or a pair still in
    // contact could come out as entered. With before {1-2, 1-5} and after {1-5, 2-3}, 1-2 has
    // left, 1-5 is stepped over on both sides, and 2-3 has entered.
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // The end tests come first, so neither iterator is read past its set; once one set runs
        // out, the rest of the other drains through its own branch.
        if (a == after.end() || (b != before.end() && *b < *a)) {
            if (left) left->push_back(*b);
            ++b;
        } else if (b == before.end() || *a < *b) {
            entered.push_back(*a);
            ++a;
        } else {
            // A pair in both sets is a contact that goes on, and is reported to nobody.
            ++a;
            ++b;
        }
    }
}

// Bullet's near callback: solid pairs go on to its narrowphase, pairs with a trigger are noted.
void NoteTriggerPairs(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // A body's own extra triggers are set to ignore it.
    if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return;
    // The broadphase keeps pairs whose bounds, widened for motion, meet; only those whose own
    // bounds meet can overlap.
    if (!TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax, pair.m_pProxy1->m_aabbMin,
                              pair.m_pProxy1->m_aabbMax))
        return;
    // The cast holds because TriggerDispatcher installs this callback on itself. Returning without
    // the default callback means Bullet works out no contact points for the pair.
    static_cast<TriggerDispatcher&>(dispatcher).candidates.push_back({a, b});
}

// Bounds that just touch count as meeting. Both entries need bounds from the current scan, so
// PartsOf must have run for each side first.
bool BoundsMeet(const ColliderEntry& a, const ColliderEntry& b) {
    for (int i = 0; i < 3; ++i)
        if (a.scanLow[i] > b.scanHigh[i] || b.scanLow[i] > a.scanHigh[i]) return false;
    return true;
}

}  // namespace

namespace physics {

TriggerDispatcher::TriggerDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(NoteTriggerPairs);
}

}  // namespace physics

// The result is either `single` or the body's own list, so the two sides of a pair need separate
// scratch vectors. A character, or a body with no shape members, gives an empty list and so no
// contacts.
const std::vector<ColliderPart>& PhysicsWorld::Impl::PartsOf(const btCollisionObject& object, std::vector<ColliderPart>& single) {
    // Each collider is placed and bounded once per scan, however many pairs it is in.
    auto add = [this](std::vector<ColliderPart>& parts, ColliderEntry* entry, const btCollisionShape* shape,
                      const btCompoundShape* compound, int child, const btTransform& placement) {
        // The overlap test takes convex shapes only, and the cast below relies on this check.
        if (!entry || !shape->isConvex()) return;
        if (entry->scanStamp != scanStamp) {
            entry->scanStamp = scanStamp;
            // A compound's child is placed in the body's frame first, then in the world with the
            // body; a lone shape takes the object's placement as it is.
            entry->scanPlacement = compound ? placement * compound->getChildTransform(child) : placement;
            shape->getAabb(entry->scanPlacement, entry->scanLow, entry->scanHigh);
        }
        parts.push_back({entry, static_cast<const btConvexShape*>(shape)});
    };
    single.clear();
    switch (static_cast<OwnerKind>(object.getUserIndex())) {
    case OwnerKind::Collider:
        add(single, static_cast<ColliderEntry*>(object.getUserPointer()), object.getCollisionShape(), nullptr, 0,
            object.getWorldTransform());
        break;
    case OwnerKind::Body: {
        auto* b = static_cast<BodyEntry*>(object.getUserPointer());
        const btCollisionShape* shape = object.getCollisionShape();
        if (b->compound && shape == b->compound.get()) {
            // A body in many pairs lists its parts once per scan.
            if (b->scanStamp == scanStamp) return b->scanParts;
            b->scanStamp = scanStamp;
            b->scanParts.clear();
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // Child i belongs to shapeMembers[i]; the smaller count keeps the index inside both
            // lists.
            const int n = std::min(compound->getNumChildShapes(), static_cast<int>(b->shapeMembers.size()));
            for (int i = 0; i < n; ++i)
                add(b->scanParts, b->shapeMembers[i], compound->getChildShape(i), compound, i, object.getWorldTransform());
            return b->scanParts;
        }
        if (b->shapeMembers.size() == 1) add(single, b->shapeMembers[0], shape, nullptr, 0, object.getWorldTransform());
        break;
    }
    default: break;
    }
    return single;
}

void PhysicsWorld::Impl::ScanTriggers() {
    scanned.clear();
    // A new stamp makes every placement, bound and part list from the last scan stale at once,
    // with no walk to clear them.
    ++scanStamp;
    for (const TriggerCandidate& candidate : dispatcher.candidates) {
        const std::vector<ColliderPart>& partsOfA = PartsOf(*candidate.a, partsA);
        const std::vector<ColliderPart>& partsOfB = PartsOf(*candidate.b, partsB);
        for (const ColliderPart& pa : partsOfA)
            for (const ColliderPart& pb : partsOfB) {
                ColliderEntry* a = pa.entry;
                ColliderEntry* b = pb.entry;
                // Colliders of one body never touch each other. The null check matters: two static
                // colliders both have no body, and must not pass for members of the same one.
                if (a == b || (a->body && a->body == b->body)) continue;
                if (!a->collider->isTrigger() && !b->collider->isTrigger()) continue;
                // The cheap bounds test goes first and spares most distant parts of a compound the
                // exact one.
                if (!BoundsMeet(*a, *b) || !ShapesOverlap(*pa.shape, a->scanPlacement, *pb.shape, b->scanPlacement)) continue;
                // The broadphase may give either side first. Ordering by serial turns both 7-3 and
                // 3-7 into 3-7, so the pair matches itself from step to step.
                if (b->serial < a->serial) std::swap(a, b);
                scanned.push_back({a->serial, b->serial, a->collider, b->collider});
            }
    }
    dispatcher.candidates.clear();
    // Equal pairs must lie side by side for unique to drop them, and Diff needs the same order.
    std::sort(scanned.begin(), scanned.end());
    scanned.erase(std::unique(scanned.begin(), scanned.end()), scanned.end());
}

void PhysicsWorld::Impl::DeliverTriggers() {
    leaves.clear();
    enters.clear();
    Diff(touching, scanned, &leaves, enters);
    // The new set is in place before anything is delivered, so a collider switched off during
    // the batch drops out of it at once.
    touching.swap(scanned);
    if (leaves.empty() && enters.empty()) return;
    Scene& scene = owner.GetScene();
    // Leaves go out before enters, so an object hears of what it left before what it came into.
    for (const TriggerPair& p : leaves)
        ToBothSides(p, [&scene](auto& self, Collider& other) { scene.DeliverTrigger(self, other, false); });
    for (const TriggerPair& p : enters)
        ToBothSides(p, [&scene](auto& self, Collider& other) { scene.DeliverTrigger(self, other, true); });
}

// --- 2D triggers on the overlay ---

namespace {

Shape2D ShapeOf(const Collider2D& c) {
    const Transform& t = c.Object().transform();
    const Vec3 position = t.Position();
    const Vec3 scale = t.LossyScale();
    const Quat q = t.Rotation();
    // The turn about the view axis (z).
    const float angle = std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    Shape2D s;
    s.cosine = std::cos(angle);
    s.sine = std::sin(angle);
    // The offset keeps the scale's sign, so a mirrored object mirrors it, while the sizes below
    // take absolute values.
    const float ox = c.offsetX * scale.x, oy = c.offsetY * scale.y;
    s.x = position.x + s.cosine * ox - s.sine * oy;
    s.y = position.y + s.sine * ox + s.cosine * oy;
    s.circle = c.shape == Collider2DShape::Circle;
    // A circle stays a circle under uneven scale by taking the larger one: radius 1 at scale (2,
    // 3) becomes 3.
    s.radius = std::fabs(c.radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    s.halfWidth = std::fabs(c.width * scale.x) * 0.5f;
    s.halfHeight = std::fabs(c.height * scale.y) * 0.5f;
    return s;
}

bool CircleBox(const Shape2D& circle, const Shape2D& box) {
    const float dx = circle.x - box.x, dy = circle.y - box.y;
    // The centre is turned back by the box's angle, so the box can be treated as upright and
    // centred on zero.
    const float lx = box.cosine * dx + box.sine * dy;
    const float ly = -box.sine * dx + box.cosine * dy;
    // This is the way from the circle's centre to the nearest point of the box, zero when the
    // centre is inside. With half width 2, a centre at 3 and radius 1, the gap is 1 and 1 < 1
    // fails: touching is not overlap.
    const float cx = std::clamp(lx, -box.halfWidth, box.halfWidth) - lx;
    const float cy = std::clamp(ly, -box.halfHeight, box.halfHeight) - ly;
    return cx * cx + cy * cy < circle.radius * circle.radius;
}

// Separating axes of two turned boxes.
bool BoxBox(const Shape2D& a, const Shape2D& b) {
    // Opposite sides of a box are parallel, so two directions from each box are enough.
    const float axes[4][2] = {{a.cosine, a.sine}, {-a.sine, a.cosine}, {b.cosine, b.sine}, {-b.sine, b.cosine}};
    const float dx = b.x - a.x, dy = b.y - a.y;
    // How far a box extends from its centre along a unit axis, from both of its half sizes.
    auto reach = [](const Shape2D& s, float ax, float ay) {
        return s.halfWidth * std::fabs(s.cosine * ax + s.sine * ay) + s.halfHeight * std::fabs(-s.sine * ax + s.cosine * ay);
    };
    // One axis with a gap proves the boxes apart. Upright boxes of half width 1 with centres 2
    // apart give 2 >= 2, so meeting edges do not count.
    for (const auto& axis : axes)
        if (std::fabs(dx * axis[0] + dy * axis[1]) >= reach(a, axis[0], axis[1]) + reach(b, axis[0], axis[1])) return false;
    return true;
}

bool Overlap(const Shape2D& a, const Shape2D& b) {
    if (a.circle && b.circle) {
        const float dx = a.x - b.x, dy = a.y - b.y, r = a.radius + b.radius;
        return dx * dx + dy * dy < r * r;
    }
    if (a.circle) return CircleBox(a, b);
    if (b.circle) return CircleBox(b, a);
    return BoxBox(a, b);
}

}  // namespace

void PhysicsWorld::Impl::AddCollider2D(Collider2D& c) {
    for (const auto& e : colliders2D)
        if (e.collider == &c) return;
    // Serials only grow and removal keeps the order, so an earlier place in the list means a lower
    // serial; Deliver2D builds its pairs on that.
    colliders2D.push_back({&c, nextSerial++});
}

void PhysicsWorld::Impl::RemoveCollider2D(Collider2D& c) {
    std::erase_if(colliders2D, [&c](const Collider2DEntry& e) { return e.collider == &c; });
    // Its contacts go without a leave being reported; added again, it gets a new serial and enters
    // afresh.
    std::erase_if(touching2D, [&c](const Pair2D& p) { return p.a == &c || p.b == &c; });
}

void PhysicsWorld::Impl::Deliver2D() {
    if (colliders2D.size() < 2 && touching2D.empty()) return;
    scanned2D.clear();
    shapes2D.clear();
    // Each collider is placed once, at the same index as its entry, rather than once per pair.
    for (const auto& e : colliders2D) shapes2D.push_back(ShapeOf(*e.collider));
    // Starting j after i visits each pair once, so the result needs no pass for duplicates.
    for (std::size_t i = 0; i < colliders2D.size(); ++i)
        for (std::size_t j = i + 1; j < colliders2D.size(); ++j) {
            const Collider2DEntry& a = colliders2D[i];
            const Collider2DEntry& b = colliders2D[j];
            if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
            if (Overlap(shapes2D[i], shapes2D[j])) scanned2D.push_back({a.serial, b.serial, a.collider, b.collider});
        }
    std::sort(scanned2D.begin(), scanned2D.end());
    enters2D.clear();
    // Leaves are not collected in 2D. The type is spelled out because it cannot be deduced from a
    // null pointer.
    Diff<Pair2D>(touching2D, scanned2D, nullptr, enters2D);
    // Swapped before delivery, as a handler that removes a collider edits touching2D and not the
    // list being walked.
    touching2D.swap(scanned2D);
    Scene& scene = owner.GetScene();
    for (const Pair2D& p : enters2D)
        ToBothSides(p, [&scene](auto& self, Collider2D& other) { scene.DeliverTrigger2D(self, other); });
}

}  // namespace tiltyard
