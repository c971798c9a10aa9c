#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace tiltyard {

// A button that steps an int setting through its values 0, 1, ... and shows the one stored.
// A stored value out of range reads as 0.
class SettingToggle : public Cloneable<SettingToggle, Behaviour> {
public:
    std::string key;
    std::vector<std::string> labels;  // one per value
    Ref<Button> button;

    void OnCreate() override;
    // Bound to the button: the next value, stored at once.
    void Next();
    int Value() const;

    void Refs(RefVisitor& v) override { VisitRefs(v, button); }

private:
    void Show();
};

}  // namespace tiltyard
