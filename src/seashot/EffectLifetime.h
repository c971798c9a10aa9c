#pragma once
#include "engine/Behaviour.h"

namespace tiltyard {

// Lets a one-shot effect end on its own: it stops emitting `playSeconds` after it began to
// play, and a clone with `removeSeconds` above 0 goes that long after it was made.
class EffectLifetime : public Cloneable<EffectLifetime, Behaviour> {
public:
    float playSeconds = 0.8f;
    float removeSeconds = 3;

    void Update() override;

private:
    float played_ = 0;
    float age_ = 0;
};

}  // namespace tiltyard
