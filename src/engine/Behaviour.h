#pragma once
#include <string_view>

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
    // skips it.
    virtual bool OnlyPresents() const { return false; }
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
    std::uint64_t sequence_ = 0;
};

}  // namespace tiltyard
