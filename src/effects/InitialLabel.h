#pragma once
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// Shows the first letter of another label's text on its own label (a rider's initial on its
// range ring), so riders can be told apart without their colours. Follows renames.
class InitialLabel : public Cloneable<InitialLabel, Behaviour> {
public:
    Ref<TextLabel> source;

    void LateUpdate() override;
    bool OnlyPresents() const override { return true; }
    void Refs(RefVisitor& v) override { VisitRefs(v, source); }

    // The first character of a name, a plain letter capitalised; empty for an empty name.
    static void WriteInitial(std::string_view name, std::string& out);
};

}  // namespace tiltyard
