#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace tiltyard {

// A button that turns one of the stored switches ("Sound", "Music" or "Vibration") on and off and
// shows where it stands.
class SoundToggle : public Cloneable<SoundToggle, Behaviour> {
public:
    std::string key = "Sound";
    std::string caption = "Sound";
    Ref<Button> button;

    void OnCreate() override { ShowState(); }
    void Toggle();
    bool IsOn() const;

    void Refs(RefVisitor& v) override { VisitRefs(v, button); }

private:
    void ShowState();
};

}  // namespace tiltyard
