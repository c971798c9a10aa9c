/*
 * Keeps scene objects findable through handles, placed in a parent chain, and switched on or off
 * together with their components. Parents and children are held as ids, looked up in a
 * process-wide registry on each use, so a link to an object that is gone reads as none. World
 * placement is not stored: it is worked out from the local values up the chain, and the world
 * setters convert back into the parent's frame. Switching an object, re-parenting it, attaching a
 * component or enabling one all end in Component::UpdateLive, which decides whether the component
 * is live and tells the scene and the component when that changes.
 */
#include "engine/SceneObject.h"

#include "engine/RunContext.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/Scene.h"

namespace tiltyard {
namespace {
std::vector<std::uint32_t>& FreeSlots() {
    static std::vector<std::uint32_t> free;
    return free;
}
std::uint32_t nextSerial = 1;
}  // namespace

SceneObject::SceneObject(Scene& scene, std::string objectName, bool listed) : name(std::move(objectName)), scene_(&scene) {
    transform_.owner_ = this;
    if (listed) Enlist();
}

SceneObject::~SceneObject() {
    // Components go while the object is still listed, so a handle to it still resolves during
    // their destructors.
    components_.clear();
    Unlist();
}

void SceneObject::ReserveRegistry(std::size_t objects) {
    // The extra one is for slot 0, which Enlist adds to an empty registry. The free list gets room
    // for the whole registry, so Unlist can give back any number of slots without allocating.
    registry_.reserve(registry_.size() + objects + 1);
    FreeSlots().reserve(registry_.capacity());
}

void SceneObject::Enlist() {
    // Each run numbers its own objects, as it would alone in the process.
    static const bool kept = (RunState::Keep(registry_), RunState::Keep(FreeSlots()), RunState::Keep(nextSerial, std::uint32_t{1}), true);
    (void)kept;
    auto& slots = registry_;
    if (slots.empty()) slots.emplace_back();
    std::uint32_t index;
    if (!FreeSlots().empty()) {
        index = FreeSlots().back();
        FreeSlots().pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
    }
    // The new serial is what makes old handles fail once a slot is reused: if {3, 7} is unlisted
    // and slot 3 goes out again as {3, 8}, Resolve on {3, 7} finds serial 8 and returns null.
    id_ = {index, nextSerial++};
    slots[index] = {this, id_.serial};
}

void SceneObject::Unlist() {
    auto& slots = registry_;
    // An object never listed, or unlisted before, has an empty id and skips this, so a slot cannot
    // enter the free list twice.
    if (id_ && id_.index < slots.size() && slots[id_.index].serial == id_.serial) {
        slots[id_.index] = {};
        FreeSlots().push_back(id_.index);
    }
    id_ = {};
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    raw->OnAttached();
    if (auto* b = raw->AsBehaviour()) {
        if (scene_->IsActivated() && !template_) {
            // Added at run time: created at once, like a clone.
            scene_->Register(*b);
            // Set ahead of UpdateLive below, which keeps a behaviour that is not yet created from
            // going live. The creation step therefore runs before the enable step.
            b->created_ = true;
            b->OnCreate();
        }
    }
    raw->UpdateLive();
}

Component& SceneObject::AddComponentCopy(const Component& prototype) {
    auto copy = prototype.Clone();
    Component& ref = *copy;
    Attach(std::move(copy));
    return ref;
}

int SceneObject::IndexOf(const Component* c) const {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == c) return static_cast<int>(i);
    return -1;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const SceneObject* parent = transform_.Parent();
    RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

// Walks down with the parent's state. A child switched off itself stays inactive when its parent
// comes on, because both flags must hold.
void SceneObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    const bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed) {
        if (!now) {
            // Deactivating an object stops the routines of its behaviours.
            for (auto& c : components_)
                if (auto* b = c->AsBehaviour()) b->StopAllRoutines();
        }
        for (auto& c : components_) c->UpdateLive();
    }
    for (ObjectId child : transform_.children_)
        if (SceneObject* o = Resolve(child)) o->RefreshActive(now);
}

// --- Transform ---

namespace {
// The world placement of a transform in one walk up its chain: each ancestor is derived once,
// with the arithmetic of the separate accessors below.
struct WorldPlacement {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};
WorldPlacement WorldOf(const Transform& t) {
    const SceneObject* p = t.Parent();
    if (!p) return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    const WorldPlacement w = WorldOf(p->transform());
    // With a parent at (10, 0, 0), scale 2 and no rotation, a local position of (1, 0, 0) gives 10
    // + 2 * 1 = 12 on x. Scale is applied before rotation, and LocalPoint undoes the steps in
    // reverse order.
    return {w.position + w.rotation * Scale(w.scale, t.LocalPosition()), (w.rotation * t.LocalRotation()).Normalized(),
            Scale(w.scale, t.LocalScale())};
}
}  // namespace

Vec3 Transform::Position() const { return WorldOf(*this).position; }

Quat Transform::Rotation() const { return WorldOf(*this).rotation; }

Vec3 Transform::LossyScale() const {
    const SceneObject* p = Parent();
    return p ? Scale(p->transform_.LossyScale(), localScale_) : localScale_;
}

namespace {
Vec3 SafeDivide(Vec3 a, Vec3 b) {
    // An axis with zero scale has no inverse; it yields 0 instead of an infinity or NaN that would
    // spread into the local values.
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
// A world point in the frame of a transform placed at `w`.
inline Vec3 LocalPoint(const WorldPlacement& w, Vec3 world) { return SafeDivide(w.rotation.Inverse() * (world - w.position), w.scale); }
}  // namespace

void Transform::SetPosition(Vec3 world) {
    const SceneObject* p = Parent();
    localPosition_ = p ? LocalPoint(WorldOf(p->transform_), world) : world;
    Touch();
}

void Transform::SetRotation(Quat world) {
    const SceneObject* p = Parent();
    localRotation_ = p ? (WorldOf(p->transform_).rotation.Inverse() * world).Normalized() : world.Normalized();
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 world, Quat rotation) {
    const SceneObject* p = Parent();
    if (!p) {
        localPosition_ = world;
        localRotation_ = rotation.Normalized();
    } else {
        // The parent's placement does not depend on this transform: derive it once for both.
        const WorldPlacement w = WorldOf(p->transform_);
        localPosition_ = LocalPoint(w, world);
        localRotation_ = (w.rotation.Inverse() * rotation).Normalized();
    }
    Touch();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const WorldPlacement w = WorldOf(*this);
    return w.position + w.rotation * Scale(w.scale, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return LocalPoint(WorldOf(*this), world);
}

void Transform::SetParent(SceneObject* parent, bool keepWorld) {
    SceneObject* old = Parent();
    if (old == parent) return;
    for (const SceneObject* p = parent; p; p = p->transform_.Parent())
        if (p == owner_) return;  // would make a cycle
    // The world values must be read before parent_ changes, since afterwards they would be derived
    // from the new chain.
    const Vec3 pos = Position();
    const Quat rot = Rotation();
    const Vec3 scale = LossyScale();
    if (old) std::erase(old->transform_.children_, owner_->Id());
    parent_ = parent ? parent->Id() : ObjectId{};
    Touch();
    if (parent) parent->transform_.children_.push_back(owner_->Id());
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        SetLocalScale(parent ? SafeDivide(scale, parent->transform_.LossyScale()) : scale);
    }
    // The new parent may differ in active state from the old one, so the moved subtree is
    // refreshed even when its placement was kept.
    owner_->RefreshActive(parent ? parent->activeInHierarchy() : true);
}

// --- Component ---

Transform& Component::GetTransform() const { return object_->transform(); }
Scene& Component::GetScene() const { return object_->GetScene(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateLive();
}

bool Component::IsActiveAndEnabled() const { return live_; }

void Component::UpdateLive() {
    bool created = true;
    if (auto* b = AsBehaviour()) created = b->created_;
    const bool now = enabled_ && object_ && !object_->template_ && !object_->destroyed_ && object_->activeInHierarchy_ &&
                     created && object_->scene_->IsActivated();
    // Repeated calls without a change stop here, so callers may call this freely and enable or
    // disable steps are not run twice.
    if (now == live_) return;
    // Stored before the calls below, so code they reach already sees the new state through
    // IsActiveAndEnabled.
    live_ = now;
    if (auto* b = AsBehaviour()) object_->scene_->BehaviourLive(*b, now);
    OnLiveChanged(now);
}

}  // namespace tiltyard
