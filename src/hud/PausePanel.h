#pragma once
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace tiltyard {

// The panel over a paused game: play on, the sound and music switches, or back to the start
// scene. The engine shows it while the game is paused; the switches are settings ints, 1 on and
// 0 off, and a switch never set is on. Whoever plays sounds reads the same keys.
class PausePanel : public Cloneable<PausePanel, Behaviour> {
public:
    static constexpr std::string_view kSoundKey = "Sound";
    static constexpr std::string_view kMusicKey = "Music";
    // The scene the menu button goes back to, by name; the scene builder sets it.
    std::string menuScene = "StartScene";

    Ref<Button> soundButton;  // its label says whether sound is on
    Ref<Button> musicButton;

    static bool SwitchOn(std::string_view key);
    static void Flip(std::string_view key);

    void Resume();
    void ToggleSound();
    void ToggleMusic();
    void MainMenu();
    void ShowSwitches();

    void Refs(RefVisitor& v) override { VisitRefs(v, soundButton, musicButton); }

protected:
    void OnEnable() override { ShowSwitches(); }
};

}  // namespace tiltyard
