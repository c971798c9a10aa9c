#pragma once
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"

namespace tiltyard {

// A weak reference to a scene object, or to a component by its object and its position on that
// object. Reads as none once the object is destroyed; a clone remaps it with the object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) { Assign(target); }
    Ref(const T& target) { Assign(&target); }

    T* Get() const {
        SceneObject* o = SceneObject::Resolve(id_);
        if (!o || o->IsDestroyed()) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return o;
        } else {
            const auto& list = o->Components();
            if (slot_ >= list.size()) return nullptr;
            Component* c = list[slot_].get();
            // Mostly a reference names its component's own class: one type record, no cast.
            if (c && &typeid(*c) == &typeid(T)) return static_cast<T*>(c);
            return dynamic_cast<T*>(c);
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_ && slot_ == o.slot_; }
    bool operator==(const T* p) const { return Get() == p; }

    ObjectId& Id() { return id_; }
    ObjectId Id() const { return id_; }
    void Visit(RefVisitor& v) { v.Visit(id_); }

private:
    void Assign(const T* target) {
        if (!target) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            id_ = target->Id();
        } else {
            const SceneObject& o = target->Object();
            id_ = o.Id();
            slot_ = static_cast<std::uint16_t>(o.IndexOf(target));
        }
    }
    ObjectId id_;
    std::uint16_t slot_ = 0;
};

using ObjectRef = Ref<SceneObject>;

// Visits every reference passed, lists included, so a component lists its fields in one line.
template <class... Fields>
void VisitRefs(RefVisitor& v, Fields&... fields) {
    auto one = [&v](auto& field) {
        if constexpr (requires { field.Visit(v); }) {
            field.Visit(v);
        } else {
            for (auto& item : field) item.Visit(v);
        }
    };
    (one(fields), ...);
}

}  // namespace tiltyard
