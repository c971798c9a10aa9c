#include "hud/SoundToggle.h"

#include "engine/Settings.h"
#include "engine/Texts.h"

namespace tiltyard {

bool SoundToggle::IsOn() const {
    // A switch never touched is on.
    return !GameSettings().Has(key) || GameSettings().GetInt(key) != 0;
}

void SoundToggle::Toggle() {
    GameSettings().SetInt(key, IsOn() ? 0 : 1);
    ShowState();
}

void SoundToggle::ShowState() {
    if (Button* b = button.Get()) b->label = Tr(IsOn() ? "switch.on" : "switch.off", {{"name", caption}});
}

}  // namespace tiltyard
