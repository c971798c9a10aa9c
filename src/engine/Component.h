#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>

#include "engine/ObjectId.h"

namespace tiltyard {

class SceneObject;
class Scene;
class Transform;
class Behaviour;

// Lists the references a component holds, so a clone can point them into itself.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void Visit(ObjectId& id) = 0;
};

class Component {
public:
    virtual ~Component() = default;

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;

    virtual std::unique_ptr<Component> Clone() const = 0;
    // Whether Renew can make this component the copy Clone() makes of `original`: both are
    // exactly of one class.
    virtual bool CanRenewFrom(const Component& original) const = 0;
    // Makes this component, switched off and off its object, the copy Clone() would make of
    // `original`, in the memory it already has.
    virtual void Renew(const Component& original) = 0;
    // Every reference field of the class, listed once.
    virtual void Refs(RefVisitor&) {}
    // Per-frame engine work of components registered with Scene::AddTicker.
    virtual void Tick(float /*dt*/) {}
    // The component as a behaviour, or null: the scene's passes ask every component, and a
    // cast costs far more than this call.
    virtual Behaviour* AsBehaviour() { return nullptr; }
    // The frame phases its class has a call of its own for (Behaviour::Phase bits): the scene
    // visits a behaviour only in those.
    virtual std::uint32_t OwnPhases() const { return 0; }
    // Whether where its object stands matters to the play rather than only to what is shown
    // (a collider in the physics world, a behaviour's logic).
    virtual bool PlacementReachesPlay() const { return false; }
    template <class Derived>
    static constexpr std::uint32_t PhasesOf() { return 0; }

protected:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

    // What the copy constructor takes from `original`, for a Renew that assigns its fields.
    void RenewBase(const Component& original) { enabled_ = original.enabled_; }

    // The component or its object became live or stopped being live.
    virtual void OnLiveChanged(bool /*live*/) {}
    // Called once the component sits on its object (and again on a clone).
    virtual void OnAttached() {}
    // This copy of `original` is kept aside, off its object's tree, for a later clone to renew:
    // whatever it will need when it first comes on can be made now, outside play.
    virtual void OnMadeSpare(const Component& /*original*/) {}

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;  // last state reported through OnLiveChanged
    void UpdateLive();
};

// Gives a component class its Clone by copy construction.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool CanRenewFrom(const Component& original) const override {
        return typeid(*this) == typeid(Derived) && typeid(original) == typeid(Derived);
    }
    std::uint32_t OwnPhases() const override { return Base::template PhasesOf<Derived>(); }
    void Renew(const Component& original) override {
        auto* self = static_cast<Derived*>(this);
        self->~Derived();
        ::new (static_cast<void*>(self)) Derived(static_cast<const Derived&>(original));
    }
};

}  // namespace tiltyard
