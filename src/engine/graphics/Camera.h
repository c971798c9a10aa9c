#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

class Scene;

// A perspective camera looking along its object's forward (+z) axis.
class Camera : public Cloneable<Camera> {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 500;
    bool isMain = true;

    // Viewport coordinates: x and y 0..1 across the visible screen (origin bottom left), z the
    // distance along the view axis. Uses the runtime's screen size for the aspect.
    Vec3 WorldToViewport(Vec3 world) const;
    Vec3 WorldToScreen(Vec3 world) const;  // pixels

    // The first enabled main camera on an active object of the active scene.
    static Camera* Main();
};

}  // namespace tiltyard
