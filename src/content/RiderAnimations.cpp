/*
 * Defines the keyframed clips of the mount and of its rider, and the rules that switch between
 * them. Turn and Move make single tracks, which the two Add functions gather into clips on a new
 * Animator. Clips and states are matched by position, so the enum values in the header and the
 * clip lists must stay in the same order. The strike also carries timed events, taken from the
 * same constants as its poses.
 */
#include "content/RiderAnimations.h"

#include <initializer_list>

namespace tiltyard::content {
namespace {

// The key values are angles in degrees about the axis, and the track is left as a rotation.
AnimationTrack Turn(SceneObject* target, Vec3 axis, std::initializer_list<AnimationKey> keys) {
    AnimationTrack t;
    t.target = ObjectRef(target);
    t.axis = axis;
    t.keys = keys;
    return t;
}

// Reuses Turn and then marks the track as positional, so the same key values become distances
// along the axis.
AnimationTrack Move(SceneObject* target, Vec3 axis, std::initializer_list<AnimationKey> keys) {
    AnimationTrack t = Turn(target, axis, keys);
    t.position = true;
    return t;
}

AnimatorCondition Above(const char* parameter, float threshold) {
    return {AnimatorCondition::FloatGreater, parameter, true, threshold};
}
AnimatorCondition Below(const char* parameter, float threshold) {
    return {AnimatorCondition::FloatLess, parameter, true, threshold};
}
AnimatorCondition Is(const char* parameter, bool flag) { return {AnimatorCondition::BoolIs, parameter, flag, 0}; }

// Running and standing share this limit, one above it and one below, so both can never hold at
// once.
constexpr float kRunThreshold = 0.5f;

}  // namespace

Animator& AddMountAnimator(SceneObject& mount, const MountRig& rig) {
    Animator& a = mount.AddComponent<Animator>();

    AnimationClip stand{"Stand", 1.6f, true, {}, {}};
    // Tracks of a looping clip end on the value they began with, here 0 at both 0 and 1.6 seconds,
    // so the restart shows no jump.
    stand.tracks.push_back(Move(rig.torso, Vec3::Up(), {{0, 0}, {0.8f, 0.04f}, {1.6f, 0}}));
    stand.tracks.push_back(Turn(rig.head, Vec3::Up(), {{0, 0}, {0.5f, 15}, {1.1f, -15}, {1.6f, 0}}));

    // Quick alternating strides with a bob on each step.
    AnimationClip run{"Run", 0.4f, true, {}, {}};
    // The legs mirror each other, 35 against -35, and the torso rises twice per cycle, at 0.1 and
    // 0.3, once for each stride.
    run.tracks.push_back(Turn(rig.leftLeg, Vec3::Right(), {{0, 35}, {0.2f, -35}, {0.4f, 35}}));
    run.tracks.push_back(Turn(rig.rightLeg, Vec3::Right(), {{0, -35}, {0.2f, 35}, {0.4f, -35}}));
    run.tracks.push_back(Move(rig.torso, Vec3::Up(), {{0, 0}, {0.1f, 0.1f}, {0.2f, 0}, {0.3f, 0.1f}, {0.4f, 0}}));
    run.tracks.push_back(Turn(rig.head, Vec3::Right(), {{0, -6}, {0.2f, 6}, {0.4f, -6}}));

    // Head down to the grass, two pecks, head up.
    AnimationClip graze{"Graze", 1.2f, true, {}, {}};
    graze.tracks.push_back(Turn(rig.head, Vec3::Right(), {{0, 0}, {0.3f, 55}, {0.45f, 45}, {0.6f, 60}, {0.75f, 45}, {1.2f, 0}}));
    graze.tracks.push_back(Move(rig.head, Vec3::Up(), {{0, 0}, {0.3f, -0.45f}, {0.9f, -0.45f}, {1.2f, 0}}));
    graze.tracks.push_back(Turn(rig.torso, Vec3::Right(), {{0, 0}, {0.3f, 8}, {0.9f, 8}, {1.2f, 0}}));

    a.clips = {stand, run, graze};
    a.defaultState = kMountStand;
    // These rules start from -1, not from a particular state. Grazing wins over speed, because the
    // other two also demand that "Eat_b" is false.
    a.transitions = {
        {-1, kMountGraze, {Is("Eat_b", true)}, false},
        {-1, kMountRun, {Is("Eat_b", false), Above("Speed_f", kRunThreshold)}, false},
        {-1, kMountStand, {Is("Eat_b", false), Below("Speed_f", kRunThreshold)}, false},
    };
    return a;
}

Animator& AddBodyAnimator(SceneObject& body, const BodyRig& rig) {
    Animator& a = body.AddComponent<Animator>();

    AnimationClip ride{"Ride", 1.0f, true, {}, {}};
    ride.tracks.push_back(Turn(rig.chest, Vec3::Forward(), {{0, -3}, {0.5f, 3}, {1.0f, -3}}));
    // The head is a child of the chest and turns against it: -3 from the chest and 2 from the head
    // leave a sway of only 1 degree.
    ride.tracks.push_back(Turn(rig.head, Vec3::Forward(), {{0, 2}, {0.5f, -2}, {1.0f, 2}}));
    ride.tracks.push_back(Turn(rig.leftUpperArm, Vec3::Right(), {{0, -10}, {0.5f, -4}, {1.0f, -10}}));

    // Lean in and lower the lance fast, hold it in slow motion while the dash closes in, then
    // hurry back upright. The lance goes cold only after the dash's lance window would have.
    using T = StrikeTiming;
    AnimationClip strike{"Strike", T::kLength, false, {}, {}};
    // The strike's tracks share their key times, so grip, chest, arm and head move as one: down by
    // 0.12, held until 0.30, back by 0.58.
    strike.tracks.push_back(Turn(rig.lanceGrip, Vec3::Right(), {{0, 0}, {T::kLowered, 34}, {T::kFinish, 34}, {T::kWakeUp, 0}}));
    strike.tracks.push_back(Turn(rig.chest, Vec3::Right(), {{0, 0}, {T::kLowered, 14}, {T::kFinish, 14}, {T::kWakeUp, 0}}));
    strike.tracks.push_back(
        Turn(rig.rightUpperArm, Vec3::Right(), {{0, 0}, {T::kLowered, -40}, {T::kFinish, -40}, {T::kWakeUp, 0}}));
    strike.tracks.push_back(Turn(rig.head, Vec3::Right(), {{0, 0}, {T::kLowered, -10}, {T::kFinish, -10}, {T::kWakeUp, 0}}));
    // Events are listed in time order, and the last, at 0.58, falls before the clip ends at 0.62.
    // Receivers must match these names exactly as spelled.
    strike.events = {{T::kLowered, "AnimSlow"}, {T::kHurry, "AnimHury"}, {T::kFinish, "FinishAttack"}, {T::kWakeUp, "WaikUp"}};

    a.clips = {ride, strike};
    a.defaultState = kBodyRide;
    a.transitions = {
        {-1, kBodyStrike, {{AnimatorCondition::Trigger, "attack", true, 0}}, false},
        {kBodyStrike, kBodyRide, {}, true},
    };
    return a;
}

}  // namespace tiltyard::content
