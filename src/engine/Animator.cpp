/*
 * Plays keyframed clips on scene objects, one state per clip. While the animator is live the scene
 * ticks it: parameter transitions are tested, time moves on, the events passed are fired, a
 * finished clip loops or hands over, and the pose is written last. Poses are built from the rest
 * placements Enter records, not from the previous frame, so offsets don't add up over time.
 */
#include "engine/Animator.h"

#include <cmath>

#include "engine/Behaviour.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

// Adds the parameter at 0 on first use. The reference holds only until the next new name, which
// may move the vector's elements.
Animator::Parameter& Animator::Param(std::string_view name) {
    for (auto& p : params_)
        if (p.name == name) return p;
    params_.push_back({std::string(name)});
    return params_.back();
}

// Looks up without adding, so reading a name that was never set gives 0 or false.
const Animator::Parameter* Animator::FindParam(std::string_view name) const {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::SetFloat(std::string_view name, float v) { Param(name).value = v; }
float Animator::GetFloat(std::string_view name) const {
    const Parameter* p = FindParam(name);
    return p ? p->value : 0;
}
void Animator::SetBool(std::string_view name, bool v) { Param(name).value = v ? 1.0f : 0.0f; }
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0; }
// Stays raised until a transition that tests it is taken or ResetTrigger is called; raising it
// twice before then counts once.
void Animator::SetTrigger(std::string_view name) {
    Parameter& p = Param(name);
    p.trigger = true;
    p.value = 1;
}
void Animator::ResetTrigger(std::string_view name) { Param(name).value = 0; }

const AnimationClip* Animator::CurrentClip() const {
    if (state_ < 0 || state_ >= static_cast<int>(clips.size())) return nullptr;
    return &clips[static_cast<std::size_t>(state_)];
}

float Animator::CurrentClipLength() const {
    const AnimationClip* c = CurrentClip();
    return c ? c->length : 0;
}

void Animator::Refs(RefVisitor& v) {
    for (auto& clip : clips)
        for (auto& track : clip.tracks) track.target.Visit(v);
    for (auto& r : rest_) r.target.Visit(v);
}

void Animator::Renew(const Component& original) {
    const auto& from = static_cast<const Animator&>(original);
    RenewBase(from);
    clips = from.clips;
    transitions = from.transitions;
    defaultState = from.defaultState;
    speed = from.speed;
    params_ = from.params_;
    state_ = from.state_;
    stateTime_ = from.stateTime_;
    rest_ = from.rest_;
    // The copied reach flags were worked out for the original's targets, so they must be worked
    // out again before use.
    reachStale_ = true;
    reachWorldChanges_ = 0;
}

void Animator::ReserveRoom() {
    // Room for every parameter a transition reads (and a few set for behaviours only) and for
    // every object a clip moves, so the first strike or state change grows nothing.
    std::size_t conditions = 0, tracks = 0;
    for (const auto& t : transitions) conditions += t.conditions.size();
    for (const auto& clip : clips) tracks += clip.tracks.size();
    params_.reserve(conditions + 4);
    // An upper bound: an object moved by several tracks gets one entry.
    rest_.reserve(tracks);
}

// A renewed animator keeps what a spare reserved.
void Animator::OnMadeSpare(const Component&) { ReserveRoom(); }

void Animator::OnLiveChanged(bool live) {
    reachStale_ = true;
    if (live) {
        ReserveRoom();
        GetScene().AddTicker(this);
        // Only an animator that has no state yet enters the default one; switched off and on
        // again, it carries on from its kept state and time.
        if (state_ < 0 && !clips.empty()) Enter(defaultState);
    } else {
        GetScene().RemoveTicker(this);
    }
}

// An unset parameter counts as 0, so BoolIs with a false flag passes before anything is set, as
// does FloatLess with a threshold above 0.
bool Animator::Passes(const AnimatorCondition& c) const {
    const Parameter* p = FindParam(c.parameter);
    const float v = p ? p->value : 0;
    switch (c.kind) {
        case AnimatorCondition::Trigger: return v != 0;
        case AnimatorCondition::BoolIs: return (v != 0) == c.flag;
        case AnimatorCondition::FloatGreater: return v > c.threshold;
        case AnimatorCondition::FloatLess: return v < c.threshold;
    }
    return false;
}

void Animator::Enter(int state) {
    state_ = state;
    stateTime_ = 0;
    const AnimationClip* clip = CurrentClip();
    if (!clip) return;
    // Remember the authored pose of everything the clip moves, once.
    for (auto& track : clip->tracks) {
        bool known = false;
        for (auto& r : rest_)
            if (r.target == track.target) known = true;
        // Recording a target again would take an already animated pose for its rest.
        if (known) continue;
        if (SceneObject* o = track.target.Get()) {
            rest_.push_back({track.target, o->transform().LocalPosition(), o->transform().LocalRotation()});
            reachStale_ = true;
        }
    }
}

void Animator::FireEvents(float from, float to) {
    const AnimationClip* clip = CurrentClip();
    if (!clip) return;
    const int state = state_;
    for (std::size_t i = 0; i < clip->events.size(); ++i) {
        const AnimationEvent& e = clip->events[i];
        // The window includes its start but not its end: an event at 0.5 is left by a step from
        // 0.4 to 0.5 and fires in the step that starts at 0.5.
        if (!(e.time >= from && e.time < to) && !(from == 0 && e.time == 0 && to > 0)) continue;
        for (auto& c : Object().Components())
            if (auto* b = c->AsBehaviour(); b && b->IsActiveAndEnabled()) b->OnAnimationEvent(e.function);
        if (state_ != state) return;  // an event changed the state
    }
}

namespace {
// Needs keys in time order and holds the end values outside them. Between 0 at 0 s and 10 at 1 s,
// t = 0.25 gives s = 0.15625 and so 1.5625.
float Sample(const std::vector<AnimationKey>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
            // Smoothstep between keys reads as eased motion.
            const float s = f * f * (3 - 2 * f);
            return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * s;
        }
    }
    return keys.back().value;
}
}  // namespace

namespace {
// Whether the placement of `o` reaches the play: a component on it or below it says so.
bool ReachesPlay(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (c->PlacementReachesPlay()) return true;
    for (ObjectId child : o.transform().Children())
        if (const SceneObject* c = SceneObject::Resolve(child); c && ReachesPlay(*c)) return true;
    return false;
}
}  // namespace

void Animator::WorkOutReach() {
    reachStale_ = false;
    reachWorldChanges_ = Rigidbody::InWorldChanges();
    for (auto& r : rest_) {
        const SceneObject* o = r.target.Get();
        r.reachesPlay = !o || ReachesPlay(*o);
    }
}

void Animator::Pose() {
    const AnimationClip* clip = CurrentClip();
    if (!clip) return;
    const bool watched = Runtime::PresentationWatched();
    // The flags matter only when unwatched, so the walk through the children is put off until
    // then.
    if (!watched && (reachStale_ || reachWorldChanges_ != Rigidbody::InWorldChanges())) WorkOutReach();
    // Covers every recorded target, not just this clip's, so an object moved by an earlier clip
    // goes back to rest.
    for (auto& r : rest_) {
        if (!watched && !r.reachesPlay) continue;
        SceneObject* o = r.target.Get();
        if (!o) continue;
        Vec3 pos = r.position;
        Quat rot = r.rotation;
        for (auto& track : clip->tracks) {
            if (!(track.target == r.target)) continue;
            const float v = Sample(track.keys, stateTime_);
            if (track.position)
                pos += track.axis * v;
            else
                rot = rot * Quat::AxisAngle(track.axis, v);
        }
        o->transform().SetLocalPosition(pos);
        o->transform().SetLocalRotation(rot);
    }
}

void Animator::Tick(float dt) {
    if (clips.empty()) return;
    if (state_ < 0) Enter(defaultState);
    // Parameter transitions: the first one that passes wins.
    for (const auto& t : transitions) {
        // Skipping the current state keeps a condition that stays true from restarting its clip
        // every tick.
        if (t.onClipEnd || (t.from != -1 && t.from != state_) || t.to == state_) continue;
        // A transition without conditions never passes here.
        bool ok = !t.conditions.empty();
        for (const auto& c : t.conditions) ok = ok && Passes(c);
        if (!ok) continue;
        // Only the transition taken uses up its triggers; a failed one leaves them raised for a
        // later tick.
        for (const auto& c : t.conditions)
            if (c.kind == AnimatorCondition::Trigger) ResetTrigger(c.parameter);
        Enter(t.to);
        break;
    }
    const AnimationClip* clip = CurrentClip();
    if (!clip) return;
    const float before = stateTime_;
    stateTime_ += dt * speed;
    FireEvents(before, stateTime_);
    // Events run behaviour code, so the clip is looked up afresh.
    clip = CurrentClip();
    if (!clip) return;
    if (stateTime_ >= clip->length) {
        if (clip->loop && clip->length > 0) {
            // Keeps the overshoot so loops hold their rhythm: 1.05 in a clip of length 1 becomes
            // 0.05.
            stateTime_ = std::fmod(stateTime_, clip->length);
        } else {
            int next = defaultState;
            // Unlike above, the last match wins and conditions aren't read; with no match the
            // default state follows.
            for (const auto& t : transitions)
                if (t.onClipEnd && (t.from == -1 || t.from == state_)) next = t.to;
            Enter(next);
        }
    }
    Pose();
}

}  // namespace tiltyard
