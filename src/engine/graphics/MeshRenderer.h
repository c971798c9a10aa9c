#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane };

// Draws one primitive mesh with its own material instance (so tinting one renderer never tints
// another). `size` scales the unit primitive, before the object's own scale: Box 1 x 1 x 1,
// Sphere diameter 1, Capsule radius 0.5 and height 2 along y, Cylinder diameter 1 and height 2,
// Cone base diameter 1 and height 1, Plane 10 x 10 facing +y. All are centred on `offset`.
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
    Vec3 BoundsSize() const {
        switch (mesh) {
            case MeshKind::Capsule:
            case MeshKind::Cylinder: return {size.x, size.y * 2, size.z};
            case MeshKind::Plane: return {size.x * 10, 0.01f, size.z * 10};
            default: return size;
        }
    }
};

}  // namespace tiltyard
