/*
 * Keeps the sound, music and vibration switches as stored settings and shows them on three
 * buttons. Each toggle changes either one setting or the shared mute, then relabels all three
 * buttons, because ending the mute changes both the sound and the music label. Enabling the panel
 * relabels first and then, in a paused game, announces the buttons.
 */
#include "hud/PausePanel.h"

#include <string>
#include <variant>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "engine/Announcements.h"
#include "engine/Texts.h"

namespace tiltyard {
namespace {
// The mute does not cover vibration, so that label keeps showing its own setting.
bool Silenced(std::string_view key) { return Audio().muted && key != PausePanel::kVibrationKey; }
}  // namespace

bool PausePanel::SwitchOn(std::string_view key) {
    // Only a stored 0 switches off: a missing or unreadable value leaves the sound on.
    const auto& values = GameSettings().Values();
    const auto found = values.find(key);
    if (found == values.end()) return true;
    const int* value = std::get_if<int>(&found->second);
    return !value || *value != 0;
}

// A key never stored reads as on, so its first flip stores 0.
void PausePanel::Flip(std::string_view key) { GameSettings().SetInt(key, SwitchOn(key) ? 0 : 1); }

// The mute is tested before the setting: a sound switch stored as 0 reads muted, not off, while
// the mute holds.
std::string PausePanel::SwitchLabel(std::string_view key) {
    return Tr(Silenced(key) ? "switch.muted" : SwitchOn(key) ? "switch.on" : "switch.off", {{"name", SwitchName(key)}});
}

std::string PausePanel::SwitchName(std::string_view key) {
    if (key == kSoundKey) return Tr("switch.sound");
    if (key == kMusicKey) return Tr("switch.music");
    if (key == kVibrationKey) return Tr("switch.vibration");
    return std::string(key);
}

void PausePanel::Resume() { Runtime::Current().SetPaused(false); }

void PausePanel::ToggleSound() {
    if (Audio().muted)
        Audio().muted = false;
    else
        Flip(kSoundKey);
    ShowSwitches();
}

void PausePanel::ToggleMusic() {
    if (Audio().muted)
        Audio().muted = false;
    else
        Flip(kMusicKey);
    ShowSwitches();
}

void PausePanel::ToggleVibration() {
    Flip(kVibrationKey);
    ShowSwitches();
}

void PausePanel::MainMenu() { Runtime::Current().LoadScene(menuScene); }

void PausePanel::OnEnable() {
    // Must come before the announcement, which is built from these labels.
    ShowSwitches();
    if (!Runtime::Exists() || !Runtime::Current().Paused()) return;
    std::vector<Button*> buttons;
    Object().GetComponentsInChildren(buttons, true);  // the panel's children come alive after it
    // Inactive, disabled and unlabelled buttons are left out of the spoken list.
    std::string choices;
    for (const Button* b : buttons)
        if (b->Object().activeSelf() && b->enabled() && !b->label.empty()) choices += (choices.empty() ? "" : Tr("results.listSeparator")) + b->label;
    Announce(Tr("a11y.paused", {{"choices", choices}}));
}

void PausePanel::ShowSwitches() {
    auto show = [](Button* button, std::string_view key) {
        if (button) button->label = SwitchLabel(key);
    };
    show(soundButton.Get(), kSoundKey);
    show(musicButton.Get(), kMusicKey);
    show(vibrationButton.Get(), kVibrationKey);
}

}  // namespace tiltyard
