#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace tiltyard {

// A small procedural animation controller: named float, bool and trigger parameters, states
// that play clips, transitions on parameter conditions, and events that call behaviours on the
// animator's object by name.
struct AnimationKey {
    float time;
    float value;  // degrees for rotation tracks, units for position tracks
};

struct AnimationTrack {
    ObjectRef target;
    Vec3 axis = Vec3::Right();
    bool position = false;  // moves along axis instead of turning about it
    std::vector<AnimationKey> keys;
};

struct AnimationEvent {
    float time;
    std::string function;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

struct AnimatorCondition {
    enum Kind { Trigger, BoolIs, FloatGreater, FloatLess };
    Kind kind = Trigger;
    std::string parameter;
    bool flag = true;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool onClipEnd = false;  // taken when a non-looping clip ends
};

class Animator : public Cloneable<Animator> {
public:
    std::vector<AnimationClip> clips;  // one state per clip
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;
    float speed = 1;

    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool v);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    int CurrentState() const { return state_; }
    const AnimationClip* CurrentClip() const;
    float CurrentClipLength() const;
    float StateTime() const { return stateTime_; }

    void Tick(float dt) override;
    void Refs(RefVisitor& v) override;
    // Assigns every field, so the clips keep the room they have; a new field goes there too.
    void Renew(const Component& original) override;

protected:
    void OnLiveChanged(bool live) override;
    void OnMadeSpare(const Component& original) override;
    void ReserveRoom();

private:
    struct Parameter {
        std::string name;
        float value = 0;
        bool trigger = false;
    };
    Parameter& Param(std::string_view name);
    const Parameter* FindParam(std::string_view name) const;
    bool Passes(const AnimatorCondition& c) const;
    void Enter(int state);
    void Pose();
    void FireEvents(float from, float to);

    std::vector<Parameter> params_;
    int state_ = -1;
    float stateTime_ = 0;
    struct Rest {
        ObjectRef target;
        Vec3 position;
        Quat rotation;
        // Whether its pose reaches the play: something at it or below it meets the physics
        // world or runs logic. A run nobody watches poses only those.
        bool reachesPlay = true;
    };
    std::vector<Rest> rest_;
    // What the flags above were worked out for; worked out again for a new target, when
    // switched on, and when a body goes into or out of its world. A collider or a behaviour
    // put below a target while the animator plays counts from the next of these.
    bool reachStale_ = true;
    std::uint64_t reachWorldChanges_ = 0;
    void WorkOutReach();
};

}  // namespace tiltyard
