#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// The frame rate, averaged over windows of 0.3 s of game time, on a screen label.
class FPS : public Cloneable<FPS, Behaviour> {
private:
    Ref<TextLabel> _text;
    float timer = 0;
    float current = 0;
    float cash = 0;
    int count = 0;

public:
    void OnCreate() override;
    void Update() override;

    float Current() const { return current; }

    void Refs(RefVisitor& v) override { VisitRefs(v, _text); }
};

}  // namespace tiltyard
