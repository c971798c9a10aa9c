#include "content/GameContent.h"

#include <span>

#include "content/StartScene.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/graphics/Camera.h"

namespace tiltyard {
std::span<const PackedResource> GamePackedResources();
}

namespace tiltyard::content {
namespace {
void BuildPlaceholder(Scene& scene) {
    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Camera>();
}
}  // namespace

void InstallGame(Runtime& runtime) {
    Resources::Install(GamePackedResources());
    runtime.RegisterScene(kStartScene, "StartScene", BuildStartScene);
    runtime.RegisterScene(kTutorialScene, "Tutorial", BuildPlaceholder);
    runtime.RegisterScene(kArenaScene, "Arena", BuildPlaceholder);
}

}  // namespace tiltyard::content
