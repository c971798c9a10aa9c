#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane };

// Draws one primitive mesh with its own material instance (so tinting one renderer never tints
// another). `size` is the mesh's extent before the object's scale.
class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    MeshKind mesh = MeshKind::Box;
    Vec3 size = Vec3::One();
    Vec3 offset;  // mesh centre in the object's local space
    Rgba color = Rgba::White();
    bool receiveShadows = true;
    bool castShadows = true;

    // Local-space bounds of the mesh (for colliders fitted to it).
    Vec3 BoundsCenter() const { return offset; }
    Vec3 BoundsSize() const { return size; }
};

}  // namespace tiltyard
