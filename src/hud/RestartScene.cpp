/*
 * Loads the active scene again by its name; without an active scene nothing happens.
 */
#include "hud/RestartScene.h"

#include "engine/Runtime.h"

namespace tiltyard {

void RestartScene::Restart() {
    Runtime& runtime = Runtime::Current();
    if (Scene* scene = runtime.ActiveScene()) runtime.LoadScene(scene->Name());
}

}  // namespace tiltyard
