#pragma once
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace tiltyard {

// The panel over a paused game: play on, the sound, music and vibration switches, another place
// to play, or back to the start scene. The engine shows it while the game is paused; the switches
// are settings ints, 1 on and 0 off, and a switch never set is on. Whoever plays sounds or
// vibrates reads the same keys. A mute (key M) silences both without touching them; the panel
// says so, and either sound switch then ends the mute rather than flipping the setting.
class PausePanel : public Cloneable<PausePanel, Behaviour> {
public:
    static constexpr std::string_view kSoundKey = "Sound";
    static constexpr std::string_view kMusicKey = "Music";
    static constexpr std::string_view kVibrationKey = "Vibration";
    // The scene the menu button goes back to, by name; the scene builder sets it.
    std::string menuScene = "StartScene";

    Ref<Button> soundButton;  // its label says whether sound is on
    Ref<Button> musicButton;
    Ref<Button> vibrationButton;

    static bool SwitchOn(std::string_view key);
    static void Flip(std::string_view key);
    // "Sound: on", "Sound: off", or "Sound: muted (M)" while the mute holds.
    static std::string SwitchLabel(std::string_view key);
    // The switch's name in the player's language ("Sound" for the key "Sound").
    static std::string SwitchName(std::string_view key);

    void Resume();
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();
    void MainMenu();
    void ShowSwitches();

    void Refs(RefVisitor& v) override { VisitRefs(v, soundButton, musicButton, vibrationButton); }

protected:
    // Shows the switches as they stand and, when the game has paused, tells a screen reader the
    // choices.
    void OnEnable() override;
};

}  // namespace tiltyard
