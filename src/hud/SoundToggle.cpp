#include "hud/SoundToggle.h"

#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "engine/Texts.h"

namespace tiltyard {

bool SoundToggle::IsOn() const {
    // A switch never touched is on.
    return !GameSettings().Has(key) || GameSettings().GetInt(key) != 0;
}

// Vibration is not sound: the mute leaves it as it is.
bool SoundToggle::Silenced() const { return Audio().muted && key != "Vibration"; }

void SoundToggle::Toggle() {
    if (Silenced())
        Audio().muted = false;
    else
        GameSettings().SetInt(key, IsOn() ? 0 : 1);
    ShowState();
}

void SoundToggle::Update() {
    if (Silenced() != shownMuted_) ShowState();
}

void SoundToggle::ShowState() {
    shownMuted_ = Silenced();
    // Two lines, so the longest state fits a corner button at every size.
    if (Button* b = button.Get())
        b->label = Tr(shownMuted_ ? "switch.corner.muted" : IsOn() ? "switch.corner.on" : "switch.corner.off", {{"name", caption}});
}

}  // namespace tiltyard
