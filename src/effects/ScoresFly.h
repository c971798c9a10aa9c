#pragma once
#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// A pooled score pop-up: rises from where it was handed out and hides itself.
class ScoresFly : public Cloneable<ScoresFly, Behaviour> {
public:
    static constexpr float kShowSeconds = 1.5f;
    static constexpr float kRiseSpeed = 5;

    Ref<TextLabel> scoreText;
    Rgba color = Rgba::White();

    void OnEnable() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, scoreText); }

private:
    Routine Rise(float duration);
};

}  // namespace tiltyard
