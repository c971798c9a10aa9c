#pragma once
// The camera's projection as the renderer draws it. The world is left-handed (y up, +z forward,
// +x right), so the view keeps +z forward and the projection is glm's left-handed one with GL's
// -1..1 depth range.
#include <glm/mat4x4.hpp>

#include "render/DrawList.h"

namespace tiltyard::render {

glm::mat4 ToGlm(const WorldMatrix& m);
glm::mat4 RotationMatrix(Quat q);
glm::mat4 ViewMatrix(const Camera& camera);
glm::mat4 ProjectionMatrix(const Camera& camera, float aspect);

struct ViewportPoint {
    float x = 0, y = 0;  // 0..1 across the viewport, origin bottom-left
    float depth = 0;     // distance along the camera's forward axis; <= 0 is behind the camera
};

ViewportPoint WorldToViewport(const Camera& camera, float aspect, Vec3 world);

}  // namespace tiltyard::render
