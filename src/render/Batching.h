#pragma once
// The CPU half of drawing a frame: the draw list sorted into GPU-ready arrays, one instanced
// draw per primitive kind, with no GL involved (so it can be tested and benchmarked alone).
#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "render/DrawList.h"
#include "render/Particles.h"

namespace tiltyard::render {

// Per-instance attributes of the mesh pass, laid out as the vertex shader reads them.
struct MeshInstanceData {
    float world[16];
    float colour[4];
    float receiveShadows;
};

// Instances of one primitive: those that cast shadows first, so the shadow pass draws a prefix.
struct PrimitiveRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t casters = 0;
};

struct LineVertex {
    float position[3];
    float colour[4];
};

// A quad centre +- axisU +- axisV; kind selects the shape in the fragment shader.
struct SpriteInstanceData {
    float centre[3];
    float axisU[3];
    float axisV[3];
    float colour[4];
    float kind;
};
// Particles draw as soft dots, a shape the draw list does not offer.
inline constexpr float kSpriteKindSoftDot = 4;

struct ShadowSetup {
    bool enabled = false;
    glm::mat4 lightViewProjection{1.0f};
    float texelWorldSize = 0;  // for the normal offset that keeps faces from shadowing themselves
};

struct FrameBatch {
    std::vector<MeshInstanceData> instances;
    std::array<PrimitiveRange, kPrimitiveCount> ranges{};
    std::vector<LineVertex> lineVertices;  // triangles
    std::vector<SpriteInstanceData> sprites;  // farthest first
    ShadowSetup shadow;
    glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    int skippedItems = 0;  // bad data left out (non-finite placement, unknown kind)

    void Clear();
};

inline constexpr int kShadowMapSize = 2048;

// Fills `out` (reusing its memory) for a viewport of the given aspect ratio, with a shadow map
// of `shadowMapSize` texels a side.
void BuildFrameBatch(const DrawList& list, const std::vector<ParticleBillboard>& particles, float aspect, FrameBatch& out,
                     int shadowMapSize = kShadowMapSize);
// The shadow map's side for a scene drawn `width` x `height` pixels: a power of two near its
// longer side (a texel about a pixel), from 512 to kShadowMapSize.
int ShadowMapSizeFor(int width, int height);

// What drawing `batch` costs on the GPU, counted the same way the renderer counts it
// (the overlay's own draws are not included).
struct BatchCost {
    int drawCalls = 0;
    std::int64_t triangles = 0;
};
BatchCost EstimateBatchCost(const FrameBatch& batch, const std::array<int, kPrimitiveCount>& trianglesPerPrimitive);

}  // namespace tiltyard::render
