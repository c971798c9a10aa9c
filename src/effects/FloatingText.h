#pragma once
#include <string>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// A screen label that plays an animation and hides itself just before the clip ends.
class FloatingText : public Cloneable<FloatingText, Behaviour> {
public:
    Ref<Animator> animator;
    Ref<TextLabel> scoreText;
    ObjectRef startTransform;
    float timer = 0;

    void OnCreate() override;
    void OnEnable() override;
    void SetText(std::string text);

    void Refs(RefVisitor& v) override { VisitRefs(v, animator, scoreText, startTransform); }

private:
    Routine WaitBeforeHide(float time);
};

}  // namespace tiltyard
