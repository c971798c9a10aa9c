#include "content/GameContent.h"

#include <span>

#include "content/ArenaScene.h"
#include "content/ExecutionOrder.h"
#include "content/PlaygroundScene.h"
#include "content/SeaShotScene.h"
#include "content/StartScene.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace tiltyard {
std::span<const PackedResource> GamePackedResources();
}

namespace tiltyard::content {
void InstallGame(Runtime& runtime) {
    Resources::Install(GamePackedResources());
    InstallExecutionOrder();
    runtime.RegisterScene(kStartScene, "StartScene", BuildStartScene);
    runtime.RegisterScene(kTutorialScene, "Tutorial", BuildTutorialScene);
    runtime.RegisterScene(kArenaScene, "Arena", BuildArenaScene);
    runtime.RegisterScene(kSeaShotScene, kSeaShotSceneName, BuildSeaShotScene);
    runtime.RegisterScene(kPlaygroundScene, kPlaygroundSceneName, BuildPlaygroundScene);
}

}  // namespace tiltyard::content
