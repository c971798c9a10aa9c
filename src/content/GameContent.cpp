#include "content/GameContent.h"

#include <cstdio>
#include <span>

#include "content/ArenaScene.h"
#include "hud/CleanList.h"
#include "services/AppAnalytics.h"
#include "content/ExecutionOrder.h"
#include "content/PauseMenu.h"
#include "content/PlaygroundScene.h"
#include "content/SceneAccounts.h"
#include "content/SeaShotScene.h"
#include "content/StartScene.h"
#include "engine/CleanText.h"
#include "engine/Files.h"
#include "engine/JsonFile.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace tiltyard {
std::span<const PackedResource> GamePackedResources();
}

namespace tiltyard::content {
void InstallGame(Runtime& runtime) {
    Resources::Install(GamePackedResources());
    InstallExecutionOrder();
    runtime.RegisterScene(kStartScene, "StartScene", WithPausePanel(BuildStartScene));
    // A finger pauses the match and the sea game with a button; the sea game is a pause away.
    const PauseChoices arena{true, kSeaShotScene, "Sea shot"}, sea{true, kArenaScene, "Arena"};
    runtime.RegisterScene(kTutorialScene, "Tutorial", WithPausePanel(BuildTutorialScene, arena), TutorialAccount());
    runtime.RegisterScene(kArenaScene, "Arena", WithPausePanel(BuildArenaScene, arena), ArenaAccount());
    runtime.RegisterScene(kSeaShotScene, kSeaShotSceneName, WithPausePanel(BuildSeaShotScene, sea), SeaShotAccount());
    runtime.RegisterScene(kPlaygroundScene, kPlaygroundSceneName, WithPausePanel(BuildPlaygroundScene), PlaygroundAccount());
}

void StartServices() { AppAnalytics::Initialize(); }

int CleanNames(const std::string& file) {
    std::string why;
    ReadFailure failure = ReadFailure::None;
    const auto text = ReadBoundedText(file, kNameListMaxBytes, &why, &failure);
    if (!text) {
        std::fprintf(stderr, "tiltyard: cannot read the name list '%s': %s\n", CleanForDisplay(file).c_str(), why.c_str());
        return failure == ReadFailure::CannotRead ? 1 : 2;
    }
    const auto kept = CleanList::KeptLines(*text);
    std::string error;
    if (!CleanList::WriteKeptLines(kept, error)) {
        std::fprintf(stderr, "tiltyard: %s\n", CleanForDisplay(error, 1000).c_str());
        return 1;
    }
    std::printf("kept %zu names in %s\n", kept.size(), CleanList::OutputPath().c_str());
    return 0;
}

}  // namespace tiltyard::content
