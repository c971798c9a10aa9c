#pragma once
#include "engine/Ref.h"
#include "engine/graphics/Camera.h"

namespace tiltyard {

// The scene's main camera for behaviours that need it every frame: searched for once and kept
// while it stays the active main camera, since the search walks every object of the scene.
inline Camera* MainCamera(Ref<Camera>& kept) {
    Camera* camera = kept.Get();
    if (camera && camera->isMain && camera->IsActiveAndEnabled()) return camera;
    camera = Camera::Main();
    kept = Ref<Camera>(camera);
    return camera;
}

}  // namespace tiltyard
