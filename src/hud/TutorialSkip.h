#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

class Tutorial;

// Offers the way out of the tutorial once its first step is done, until the finish button
// takes over: the skip button is shown from step 1 and while the final screen is not up.
class TutorialSkip : public Cloneable<TutorialSkip, Behaviour> {
public:
    Ref<Tutorial> tutorial;
    ObjectRef skipButton;

    static bool Offered(int step, bool finishShown) { return step >= 1 && !finishShown; }

    void Update() override;
    void Refs(RefVisitor& v) override { VisitRefs(v, tutorial, skipButton); }
};

}  // namespace tiltyard
