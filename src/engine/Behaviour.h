#pragma once
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace tiltyard {

class Collider;
class Collider2D;

// A component with game logic. The engine calls it at the moments below; see Runtime for the
// order of one frame.
class Behaviour : public Component {
public:
    Behaviour* AsBehaviour() final { return this; }
    enum Phase : std::uint32_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllPhases = 7 };
    // A class that declares none of a phase's call is never visited in it. A behaviour whose
    // class does not tell (it is not Cloneable) is visited in all.
    std::uint32_t OwnPhases() const override { return kAllPhases; }
    template <class Derived>
    static constexpr std::uint32_t PhasesOf() {
        using Inherited = void (Behaviour::*)();
        return (std::is_same_v<decltype(&Derived::FixedUpdate), Inherited> ? 0u : kFixedUpdate) |
               (std::is_same_v<decltype(&Derived::Update), Inherited> ? 0u : kUpdate) |
               (std::is_same_v<decltype(&Derived::LateUpdate), Inherited> ? 0u : kLateUpdate);
    }
    // On creation: inside the scene's activation or the cloning call, before anything else.
    virtual void OnCreate() {}
    // Inside the call that activates, enables, deactivates or disables it.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Before the behaviour's first frame.
    virtual void BeforeFirstFrame() {}
    virtual void Update() {}
    // After every frame's updates (cameras, label holders, indicators).
    virtual void LateUpdate() {}
    // True for a behaviour whose late update only places what is shown: a run nobody watches
    // skips it. Read once, as the behaviour joins the scene.
    virtual bool OnlyPresents() const { return false; }
    bool PlacementReachesPlay() const override { return !OnlyPresents(); }
    // Every physics step; FrameDelta() is the fixed step here.
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    // An animation event of a clip playing on this object; true when handled.
    virtual bool OnAnimationEvent(std::string_view /*name*/) { return false; }

    // Runs the routine's first step at once, inside this call.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    int ExecutionOrder() const { return order_; }
    bool HasStarted() const { return started_; }

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}
    void OnLiveChanged(bool live) override;

private:
    friend class Scene;
    friend class SceneObject;
    friend class Component;
    int order_ = 0;
    bool created_ = false;
    bool started_ = false;
    bool presents_ = false;
    std::uint32_t phases_ = 0;
    std::uint64_t sequence_ = 0;
};

}  // namespace tiltyard
