/*
 * Keeps the single table of modes and answers from it: lookup by name, the quoted list of offered
 * names and the index-sorted list of scenes, which also takes in the scenes that are not modes.
 */
#include "content/Modes.h"

#include <algorithm>
#include <cctype>

#include "content/ArenaScene.h"
#include "content/GameContent.h"
#include "content/PlaygroundScene.h"
#include "content/SceneAccounts.h"
#include "content/SeaShotScene.h"

namespace tiltyard::content {
namespace {
// The casts matter: tolower is undefined for negative char values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

// Built on the first call and constant afterwards, so the pointers FindMode returns stay valid.
const std::vector<ModeEntry>& Modes() {
    // One line per mode.
    static const std::vector<ModeEntry> modes = {
        {kArenaSceneName, kArenaScene, BuildArenaScene, ArenaAccount, "ten riders, two minutes; a knock-out takes every point"},
        {kTutorialSceneName, kTutorialScene, BuildTutorialScene, TutorialAccount, "the guided lesson", false},
        KeepHalfMode(),
        LastRiderStandingMode(),
    };
    return modes;
}

// The exact pass runs over the whole table first, so an earlier mode differing only in case cannot
// win over an exact match.
const ModeEntry* FindMode(std::string_view name) {
    for (const ModeEntry& mode : Modes())
        if (name == mode.name) return &mode;
    for (const ModeEntry& mode : Modes())
        if (SameIgnoringCase(name, mode.name)) return &mode;
    return nullptr;
}

std::string ChoosableModeNames() {
    std::vector<const char*> names;
    for (const ModeEntry& mode : Modes())
        if (mode.choosable) names.push_back(mode.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names read "A", "B" and "C"; two have only the "and", and one has no separator.
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += std::string("\"") + names[i] + "\"";
    }
    return text;
}

std::vector<SceneName> SceneNames() {
    std::vector<SceneName> scenes = {{kStartScene, kStartSceneName}, {kSeaShotScene, kSeaShotSceneName}, {kPlaygroundScene, kPlaygroundSceneName}};
    for (const ModeEntry& mode : Modes()) scenes.push_back({mode.sceneIndex, mode.name});
    // Sorting by build index makes the result independent of the order in which modes are offered.
    std::sort(scenes.begin(), scenes.end(), [](const SceneName& a, const SceneName& b) { return a.index < b.index; });
    return scenes;
}

}  // namespace tiltyard::content
