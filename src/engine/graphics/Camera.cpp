#include "engine/graphics/Camera.h"

#include "engine/RunContext.h"

#include <cmath>

#include "engine/Runtime.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace tiltyard {

Vec3 Camera::WorldToViewport(Vec3 world) const {
    const Transform& t = GetTransform();
    const Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    const ScreenSize s = Runtime::Exists() ? Runtime::Current().screen : ScreenSize{};
    const float aspect = s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
    const float tanHalf = std::tan(fieldOfView * 3.14159265f / 360.0f);
    // Points behind the camera mirror, as perspective projection does; callers clamp.
    const float depth = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
    const float x = local.x / (depth * tanHalf * aspect);
    const float y = local.y / (depth * tanHalf);
    return {0.5f + x * 0.5f, 0.5f + y * 0.5f, local.z};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    const Vec3 v = WorldToViewport(world);
    const ScreenSize s = Runtime::Exists() ? Runtime::Current().screen : ScreenSize{};
    return {v.x * static_cast<float>(s.width), v.y * static_cast<float>(s.height), v.z};
}

Camera* Camera::Main() {
    if (!Runtime::Exists() || !Runtime::Current().ActiveScene()) return nullptr;
    Scene* scene = Runtime::Current().ActiveScene();
    // The last answer while it still holds (a scene has one main camera), so riders spawned
    // in a match do not search the whole scene for it.
    static Ref<Camera> last;
    static const bool kept = (RunState::Keep(last), true);
    (void)kept;
    if (Camera* camera = last.Get();
        camera && &camera->GetScene() == scene && camera->isMain && camera->IsActiveAndEnabled() && !camera->Object().IsTemplate())
        return camera;
    for (auto& o : scene->Objects()) {
        if (o->IsTemplate() || !o->activeInHierarchy()) continue;
        for (auto& c : o->Components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->isMain && camera->IsActiveAndEnabled()) {
                last = camera;
                return camera;
            }
    }
    return nullptr;
}

}  // namespace tiltyard
