#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// A plate behind a column of rows, fitted after every frame's updates to the rows shown: it
// keeps its top edge and grows or shrinks downwards, so hidden rows leave no empty plate.
class BackingPlate : public Cloneable<BackingPlate, Behaviour> {
public:
    std::vector<ObjectRef> rows;  // top row first, all the same height
    float top = 0;               // reference y of the plate's top edge
    float rowHeight = 40;
    float rowStep = 44;
    float padding = 8;

    void LateUpdate() override;
    bool OnlyPresents() const override { return true; }
    void Refs(RefVisitor& v) override { VisitRefs(v, rows); }
};

}  // namespace tiltyard
