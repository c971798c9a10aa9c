/*
 * Flips a stored switch, then writes the button's label from the stored value.
 */
#include "hud/SoundToggle.h"

#include "engine/Settings.h"

namespace tiltyard {

bool SoundToggle::IsOn() const {
    // A switch never touched is on.
    return !GameSettings().Has(key) || GameSettings().GetInt(key) != 0;
}

void SoundToggle::Toggle() {
    // An unset key counts as on, so the first press stores 0.
    GameSettings().SetInt(key, IsOn() ? 0 : 1);
    ShowState();
}

void SoundToggle::ShowState() {
    if (Button* b = button.Get()) b->label = caption + (IsOn() ? ": on" : ": off");
}

}  // namespace tiltyard
