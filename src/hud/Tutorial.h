#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// The tutorial driver (Part 2.4). Only the members other Parts use exist yet; a later issue
// fills in the guided steps.
class Tutorial : public Cloneable<Tutorial, Behaviour> {
public:
    int tutorialStep = 0;
    Ref<TextLabel> upperText;

    virtual void TutorialStep(int /*step*/) {}

    void Refs(RefVisitor& v) override { VisitRefs(v, upperText); }
};

}  // namespace tiltyard
