/*
 * Times a label's life from its animation: creation looks up the components and takes the clip
 * length, and each enabling starts a wait after which the object switches itself off. The length
 * is read once, so a later change of clip does not alter the wait.
 */
#include "effects/FloatingText.h"

#include "engine/Log.h"

namespace tiltyard {

namespace {
constexpr float kHideEarly = 0.1f;

float PlayingClipLength(const Animator& animator) {
    if (const AnimationClip* clip = animator.CurrentClip()) return clip->length;
    // Before its first tick the controller has not entered a state; it will play the default.
    const auto state = static_cast<std::size_t>(animator.defaultState);
    // A negative default becomes a huge index in the cast, so this one test rejects it too.
    return state < animator.clips.size() ? animator.clips[state].length : 0;
}
}  // namespace

void FloatingText::OnCreate() {
    animator = Object().GetComponent<Animator>();
    scoreText = Object().GetComponent<TextLabel>();
    startTransform = &Object();
    if (const Animator* a = animator.Get()) {
        timer = PlayingClipLength(*a);
    } else {
        LogLine("FloatingText: '" + Object().name + "' has no animation controller; it hides at once");
        timer = 0;
    }
}

void FloatingText::OnEnable() { StartRoutine(WaitBeforeHide(timer - kHideEarly)); }

void FloatingText::SetText(std::string text) {
    if (scoreText) scoreText->text = std::move(text);
}

Routine FloatingText::WaitBeforeHide(float time) {
    co_await WaitForSeconds(time);
    Object().SetActive(false);
}

}  // namespace tiltyard
