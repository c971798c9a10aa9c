#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Math.h"
#include "engine/Component.h"
#include "engine/ObjectId.h"

namespace tiltyard {

class Scene;

// Placement of a scene object: local values plus parent; the world placement is derived.
// Every change of the local values or of the parent goes through a setter, which stamps the
// transform with the placement clock: whoever caches a world placement (the physics sync) can
// tell an untouched chain from one that may have moved without comparing any values.
class Transform {
public:
    const Vec3& LocalPosition() const { return localPosition_; }
    const Quat& LocalRotation() const { return localRotation_; }
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 position) {
        localPosition_ = position;
        Touch();
    }
    void SetLocalRotation(Quat rotation) {
        localRotation_ = rotation;
        Touch();
    }
    void SetLocalScale(Vec3 scale) {
        localScale_ = scale;
        Touch();
    }
    void SetLocalPositionAndRotation(Vec3 position, Quat rotation) {
        localPosition_ = position;
        localRotation_ = rotation;
        Touch();
    }

    // The clock's reading at this transform's last change; the clock only counts up, so a
    // transform with a stamp no later than a reading taken earlier has not changed since.
    std::uint64_t ChangedAt() const { return changedAt_; }
    static std::uint64_t PlacementClock() { return clock_; }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetPositionAndRotation(Vec3 world, Quat rotation);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }

    SceneObject* Parent() const;
    // Re-parents; with keepWorld the world placement stays as it was.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    const std::vector<ObjectId>& Children() const { return children_; }
    SceneObject& Object() const { return *owner_; }

private:
    friend class SceneObject;
    friend class Scene;
    void Touch() { changedAt_ = ++clock_; }
    static inline std::uint64_t clock_ = 0;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    std::uint64_t changedAt_ = 0;
    SceneObject* owner_ = nullptr;
    ObjectId parent_;
    std::vector<ObjectId> children_;
};

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag;
    // The physics layer, 0 to 31; which layers meet is the physics world's layer table.
    int layer = 0;

    ObjectId Id() const { return id_; }
    Scene& GetScene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs enable/disable steps of the affected behaviours inside this call.
    void SetActive(bool active);
    bool IsTemplate() const { return template_; }
    bool IsDestroyed() const { return destroyed_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    Component& AddComponentCopy(const Component& prototype);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The object itself first, then its ancestors; active objects only.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->transform_.Parent()) {
            if (!o->activeInHierarchy_ && !o->template_) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    // The object itself first, then depth first; active objects only.
    template <class T>
    T* GetComponentInChildren() const {
        if (!activeInHierarchy_ && !template_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (ObjectId child : transform_.children_)
            if (auto* o = Resolve(child))
                if (auto* t = o->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (ObjectId child : transform_.children_)
            if (auto* o = Resolve(child)) o->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    int IndexOf(const Component* c) const;

    static SceneObject* Resolve(ObjectId id);
    // Room in the registry for `objects` more, listed or let go, so listing and unlisting them
    // later grows nothing.
    static void ReserveRegistry(std::size_t objects);

private:
    // Process-wide registry behind ObjectId: slot index -> live object and its serial. Slot 0
    // stays empty: index 0 is never handed out. In the header, so a look-up costs no call.
    struct RegistrySlot {
        SceneObject* object = nullptr;
        std::uint32_t serial = 0;
    };
    static inline std::vector<RegistrySlot> registry_;

    friend class Scene;
    friend class Transform;
    friend class Component;
    SceneObject(Scene& scene, std::string objectName, bool listed = true);
    // Takes a registry slot and a serial never handed out before; gives them up, so every
    // handle to the object reads as none.
    void Enlist();
    void Unlist();
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive(bool parentActive);

    Scene* scene_;
    ObjectId id_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool template_ = false;
    bool destroyed_ = false;
    // Its place in a clone the scene keeps for reuse: the tree's index and its own, or -1.
    int keptTree_ = -1;
    std::uint32_t keptAt_ = 0;
};

inline SceneObject* SceneObject::Resolve(ObjectId id) {
    if (!id || id.index >= registry_.size()) return nullptr;
    const RegistrySlot& s = registry_[id.index];
    return s.serial == id.serial ? s.object : nullptr;
}

inline SceneObject* Transform::Parent() const { return SceneObject::Resolve(parent_); }

}  // namespace tiltyard
