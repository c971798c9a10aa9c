/*
 * Builds the camera's matrices and uses them to place world points on the viewport. Unusable clip
 * distances, angles and aspects are replaced in ProjectionMatrix, so the matrix stays invertible.
 */
#include "render/Projection.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tiltyard::render {

glm::mat4 ToGlm(const WorldMatrix& m) {
    glm::mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c][r] = m.m[c * 4 + r];
    return out;
}

// glm's quaternion constructor takes w first.
glm::mat4 RotationMatrix(Quat q) {
    return glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
}

glm::mat4 ViewMatrix(const Camera& camera) {
    // The inverse of the camera's placement: rotation transposed, then translation undone.
    const glm::mat4 inverseRotation = glm::transpose(RotationMatrix(camera.rotation.Normalized()));
    const glm::vec3 p(camera.position.x, camera.position.y, camera.position.z);
    return glm::translate(inverseRotation, -p);
}

glm::mat4 ProjectionMatrix(const Camera& camera, float aspect) {
    const float safeAspect = aspect > 1e-6f ? aspect : 1.0f;
    const float nearClip = camera.nearClip > 1e-4f ? camera.nearClip : 1e-4f;
    const float farClip = camera.farClip > nearClip * 1.001f ? camera.farClip : nearClip * 1000.0f;
    float fov = camera.verticalFovDegrees;
    // Written as a negation so that NaN also becomes 1 degree.
    if (!(fov > 1.0f)) fov = 1.0f;
    if (fov > 179.0f) fov = 179.0f;
    return glm::perspectiveLH_NO(glm::radians(fov), safeAspect, nearClip, farClip);
}

ViewportPoint WorldToViewport(const Camera& camera, float aspect, Vec3 world) {
    const glm::vec4 view = ViewMatrix(camera) * glm::vec4(world.x, world.y, world.z, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(camera, aspect) * view;
    ViewportPoint out;
    out.depth = view.z;
    // In this projection w equals the view depth, so only points in the camera's own plane are
    // skipped; they keep x = y = 0. Points behind the camera come out mirrored, so check depth
    // before using x and y.
    if (clip.w != 0.0f) {
        out.x = clip.x / clip.w * 0.5f + 0.5f;
        out.y = clip.y / clip.w * 0.5f + 0.5f;
    }
    return out;
}

}  // namespace tiltyard::render
