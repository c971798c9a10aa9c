#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace tiltyard {

// A button that turns one of the stored switches ("Sound", "Music" or "Vibration") on and off and
// shows where it stands, on two lines ("Sound" over "on"); while key M mutes, Sound and Music
// read "muted (M)" and a press ends the mute.
class SoundToggle : public Cloneable<SoundToggle, Behaviour> {
public:
    std::string key = "Sound";
    std::string caption = "Sound";
    Ref<Button> button;

    void OnCreate() override { ShowState(); }
    void Update() override;
    void Toggle();
    bool IsOn() const;

    void Refs(RefVisitor& v) override { VisitRefs(v, button); }

private:
    void ShowState();
    bool Silenced() const;
    bool shownMuted_ = false;
};

}  // namespace tiltyard
