/*
 * Builds and applies column-major placement matrices, and empties a draw list between frames.
 */
#include "render/DrawList.h"

namespace tiltyard::render {

WorldMatrix WorldMatrix::Compose(Vec3 position, Quat rotation, Vec3 scale) {
    const Vec3 right = rotation * Vec3(scale.x, 0, 0);
    const Vec3 up = rotation * Vec3(0, scale.y, 0);
    const Vec3 forward = rotation * Vec3(0, 0, scale.z);
    WorldMatrix out;
    // The first three columns are the scaled axes after rotation; their fourth entry is 0 and the
    // position's is 1, so translation moves points but not directions.
    const Vec3 columns[4] = {right, up, forward, position};
    for (int c = 0; c < 4; ++c) {
        out.m[c * 4 + 0] = columns[c].x;
        out.m[c * 4 + 1] = columns[c].y;
        out.m[c * 4 + 2] = columns[c].z;
        out.m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
    return out;
}

Vec3 WorldMatrix::TransformPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Camera, light and sky colours keep their values until they are set again.
void DrawList::Clear() {
    meshes.clear();
    lines.clear();
    sprites.clear();
    emitters.clear();
    worldTexts.clear();
    overlay.clear();
}

}  // namespace tiltyard::render
