#include "hud/PausePanel.h"

#include <string>
#include <variant>

#include "engine/Runtime.h"
#include "engine/Settings.h"

namespace tiltyard {
bool PausePanel::SwitchOn(std::string_view key) {
    // Only a stored 0 switches off: a missing or unreadable value leaves the sound on.
    const auto& values = GameSettings().Values();
    const auto found = values.find(key);
    if (found == values.end()) return true;
    const int* value = std::get_if<int>(&found->second);
    return !value || *value != 0;
}

void PausePanel::Flip(std::string_view key) { GameSettings().SetInt(key, SwitchOn(key) ? 0 : 1); }

void PausePanel::Resume() { Runtime::Current().SetPaused(false); }

void PausePanel::ToggleSound() {
    Flip(kSoundKey);
    ShowSwitches();
}

void PausePanel::ToggleMusic() {
    Flip(kMusicKey);
    ShowSwitches();
}

void PausePanel::MainMenu() { Runtime::Current().LoadScene(menuScene); }

void PausePanel::ShowSwitches() {
    auto show = [](Button* button, const char* name, std::string_view key) {
        if (button) button->label = std::string(name) + (SwitchOn(key) ? ": on" : ": off");
    };
    show(soundButton.Get(), "Sound", kSoundKey);
    show(musicButton.Get(), "Music", kMusicKey);
}

}  // namespace tiltyard
