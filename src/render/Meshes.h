#pragma once
// The procedural primitive meshes, built once. Only positions are stored: the fragment shader
// takes each face's normal from screen-space derivatives, which gives the flat-shaded low-poly
// look and stays right under non-uniform scale. Triangles wind so that Cross(b - a, c - a)
// points out of the solid.
#include <cstdint>
#include <vector>

#include "render/DrawList.h"

namespace tiltyard::render {

struct MeshData {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<std::uint16_t> indices;
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    int VertexCount() const { return static_cast<int>(positions.size() / 3); }
};

MeshData BuildPrimitiveMesh(Primitive primitive);

// The primitive's local bounds (the unit sizes listed in DrawList.h).
struct LocalBounds {
    Vec3 min, max;
};
LocalBounds PrimitiveBounds(Primitive primitive);

}  // namespace tiltyard::render
