/*
 * Cycles a stored int through the indexes of the label list, wrapping at the end.
 */
#include "hud/SettingToggle.h"

#include "engine/Settings.h"

namespace tiltyard {

void SettingToggle::OnCreate() { Show(); }

int SettingToggle::Value() const {
    const int value = GameSettings().GetInt(key);
    return value >= 0 && static_cast<std::size_t>(value) < labels.size() ? value : 0;
}

void SettingToggle::Next() {
    if (labels.empty()) return;
    // With three labels a stored 2 becomes 0; a stored 7 reads as 0, so it becomes 1.
    GameSettings().SetInt(key, static_cast<int>((static_cast<std::size_t>(Value()) + 1) % labels.size()));
    Show();
}

void SettingToggle::Show() {
    if (Button* b = button.Get(); b && !labels.empty()) b->label = labels[static_cast<std::size_t>(Value())];
}

}  // namespace tiltyard
