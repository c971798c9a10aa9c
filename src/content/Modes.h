#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/SceneAccount.h"

namespace tiltyard {
class Scene;
}

namespace tiltyard::content {

// A mode of play as the rest of the game sees it: a name, the scene it is played in and where
// it is offered. What decides the match (its rules value) and how its scene is built live in
// the mode's own file; content/Modes.cpp lists every mode once.
struct ModeEntry {
    // The mode's name: the scene's name as well, what --mode, --scene and the page take.
    const char* name = "";
    int sceneIndex = -1;
    void (*build)(Scene&) = nullptr;
    SceneAccount (*account)() = nullptr;
    // A line for --help and the start scene's "Modes" choice.
    const char* about = "";
    // Offered on the start scene's "Modes" choice and to `simulate --mode`.
    bool choosable = true;
};

// Every mode, in the order they are offered; the arena first, the default.
const std::vector<ModeEntry>& Modes();
// The mode by its name (exact, or ignoring case); null for none.
const ModeEntry* FindMode(std::string_view name);
// The modes' names for a message: "Arena", "Keep half" and "Last rider standing".
std::string ChoosableModeNames();

// Every scene by build index and name, the modes' among them: what --scene takes.
struct SceneName {
    int index;
    std::string name;
};
std::vector<SceneName> SceneNames();

// The two modes beyond the arena; each file holds the mode's description and builder.
ModeEntry KeepHalfMode();
ModeEntry LastRiderStandingMode();

}  // namespace tiltyard::content
