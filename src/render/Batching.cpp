/*
 * Turns a draw list and the live particles into flat arrays for instanced drawing. BuildFrameBatch
 * first sorts the meshes by primitive kind with shadow casters in front, then fits the shadow
 * camera to those sorted casters, and last expands lines into triangles and sprites into sorted
 * quads. Items with non-finite numbers or an unknown kind are counted and left out, so one bad
 * object cannot spoil the frame. EstimateBatchCost reads a finished batch and predicts its draw
 * calls and triangles.
 */
#include "render/Batching.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Math.h"
#include "render/Meshes.h"
#include "render/Projection.h"

namespace tiltyard::render {
namespace {

bool Finite(const WorldMatrix& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

bool Finite(const Rgba& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }

void Put(float* out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
void Put(float* out, const Rgba& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Fits an orthographic light camera around the shadow casters. The box is snapped to a coarse
// size and to whole texels so shadows do not shimmer while riders move.
ShadowSetup FitShadow(const DrawList& list, const FrameBatch& batch, int mapSize) {
    ShadowSetup setup;
    Vec3 dir = list.light.direction;
    // A direction of nearly zero length cannot be normalised. This and the other early returns
    // hand back the default setup, in which shadows are disabled.
    if (!dir.IsFinite() || dir.SquaredLength() < 1e-8f) return setup;
    dir = Normalized(dir);
    if (dir.y > -0.05f) return setup;  // a light from below the horizon casts no useful shadow
    const glm::vec3 forward(dir.x, dir.y, dir.z);
    // The up vector must not be parallel to the light, or the look-at matrix degenerates; a nearly
    // vertical light therefore uses +z instead of +y.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAtLH(glm::vec3(0), forward, up);

    // The box starts inside out, so the first transformed corner sets both its ends.
    glm::vec3 lo(1e30f), hi(-1e30f);
    bool any = false;
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const PrimitiveRange& range = batch.ranges[p];
        const LocalBounds local = PrimitiveBounds(static_cast<Primitive>(p));
        for (std::uint32_t i = range.first; i < range.first + range.casters; ++i) {
            glm::mat4 world;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) world[c][r] = batch.instances[i].world[c * 4 + r];
            const glm::mat4 toLight = lightView * world;
            // The three bits of the corner number choose min or max per axis: corner 5 (binary
            // 101) is max x, min y, max z.
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec4 q((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                                  (corner & 4) ? local.max.z : local.min.z, 1.0f);
                const glm::vec3 l(toLight * q);
                lo = glm::min(lo, l);
                hi = glm::max(hi, l);
            }
            any = true;
        }
    }
    if (!any) return setup;
    float extent = std::max(hi.x - lo.x, hi.y - lo.y);
    if (!std::isfinite(extent) || extent > 1e5f) return setup;
    // Rounding up to a multiple of 4 keeps the size constant while casters move a little: an
    // extent of 10 gives 12 + 1 = 13. The extra unit leaves half a unit per side for the shift
    // that snapping causes.
    extent = std::max(4.0f, std::ceil(extent / 4.0f) * 4.0f) + 1.0f;
    const float texel = extent / static_cast<float>(mapSize);
    const glm::vec2 centre = (glm::vec2(lo) + glm::vec2(hi)) * 0.5f;
    // The centre moves in whole texels only, so a still object covers the same texels from frame
    // to frame.
    const glm::vec2 snapped = glm::floor(centre / texel) * texel;
    const float half = extent * 0.5f;
    // Receivers behind every caster (the floor) must still fall inside the depth range.
    const float depthRange = hi.z - lo.z;
    const glm::mat4 ortho = glm::orthoLH_NO(snapped.x - half, snapped.x + half, snapped.y - half, snapped.y + half,
                                            lo.z - 1.0f, hi.z + std::max(20.0f, depthRange) + 1.0f);
    setup.enabled = true;
    setup.lightViewProjection = ortho * lightView;
    setup.texelWorldSize = texel;
    return setup;
}

}  // namespace

// The vectors keep their capacity for the next frame. The matrices are not reset here;
// BuildFrameBatch overwrites them right after this call.
void FrameBatch::Clear() {
    instances.clear();
    ranges = {};
    lineVertices.clear();
    sprites.clear();
    shadow = {};
    skippedItems = 0;
}

int ShadowMapSizeFor(int width, int height) {
    const int longer = std::max(width, height);
    // Doubles from 512 until it covers the longer side or reaches the cap: 800 x 600 gives 1024,
    // 1280 x 720 gives 2048, and a zero size gives 512.
    int size = 512;
    while (size < longer && size < kShadowMapSize) size *= 2;
    return size;
}

void BuildFrameBatch(const DrawList& list, const std::vector<ParticleBillboard>& particles, float aspect, FrameBatch& out,
                     int shadowMapSize) {
    out.Clear();
    const Camera& camera = list.camera;
    out.view = ViewMatrix(camera);
    out.projection = ProjectionMatrix(camera, aspect);
    out.viewProjection = out.projection * out.view;

    // Counting sort: primitive kind first, casters before the rest within a kind.
    std::array<std::uint32_t, kPrimitiveCount * 2> counts{};
    for (const MeshInstance& m : list.meshes) {
        const int p = static_cast<int>(m.primitive);
        // The filling pass below must apply exactly this test. If the two differed, the cursors
        // would run into a neighbouring group's slots or leave slots unfilled.
        if (p < 0 || p >= kPrimitiveCount || !Finite(m.world) || !Finite(m.colour)) {
            ++out.skippedItems;
            continue;
        }
        ++counts[p * 2 + (m.castShadows ? 0 : 1)];
    }
    std::array<std::uint32_t, kPrimitiveCount * 2> cursor{};
    std::uint32_t total = 0;
    for (int p = 0; p < kPrimitiveCount; ++p) {
        // Two casting boxes, one box that casts none and three casting spheres give the boxes {0,
        // 3, 2} and the spheres {3, 3, 3}, with cursors starting at 0, 2, 3 and 6.
        out.ranges[p] = {total, counts[p * 2] + counts[p * 2 + 1], counts[p * 2]};
        cursor[p * 2] = total;
        cursor[p * 2 + 1] = total + counts[p * 2];
        total += out.ranges[p].count;
    }
    out.instances.resize(total);
    for (const MeshInstance& m : list.meshes) {
        const int p = static_cast<int>(m.primitive);
        if (p < 0 || p >= kPrimitiveCount || !Finite(m.world) || !Finite(m.colour)) continue;
        MeshInstanceData& d = out.instances[cursor[p * 2 + (m.castShadows ? 0 : 1)]++];
        std::copy(std::begin(m.world.m), std::end(m.world.m), d.world);
        Put(d.colour, m.colour);
        d.receiveShadows = m.receiveShadows ? 1.0f : 0.0f;
    }
    // Has to follow the filling pass, because FitShadow reads the casters' matrices from the
    // sorted instances.
    out.shadow = FitShadow(list, out, shadowMapSize > 0 ? shadowMapSize : kShadowMapSize);

    const Vec3 cameraRight = camera.rotation.Normalized() * Vec3::Right();
    const Vec3 cameraUp = camera.rotation.Normalized() * Vec3::Up();
    const Vec3 cameraForward = camera.rotation.Normalized() * Vec3::Forward();

    for (const Line& line : list.lines) {
        if (!line.from.IsFinite() || !line.to.IsFinite() || !Finite(line.colour) || !std::isfinite(line.width)) {
            ++out.skippedItems;
            continue;
        }
        const Vec3 along = line.to - line.from;
        // The ribbon's side is across the line and across the view, so it shows its face.
        const Vec3 toCamera = camera.position - (line.from + line.to) * 0.5f;
        // The cross product vanishes when the line points straight at the camera or has no length.
        // The camera's up and then its right vector stand in, so the normalisation below has a
        // usable length.
        Vec3 side = Cross(along, toCamera);
        if (side.SquaredLength() < 1e-12f) side = Cross(along, cameraUp);
        if (side.SquaredLength() < 1e-12f) side = cameraRight;
        side = Normalized(side) * (line.width * 0.5f);
        const Vec3 corners[4] = {line.from - side, line.from + side, line.to + side, line.to - side};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) {
            LineVertex v;
            Put(v.position, corners[i]);
            Put(v.colour, line.colour);
            out.lineVertices.push_back(v);
        }
    }

    auto addSprite = [&](Vec3 centre, Vec3 u, Vec3 v, const Rgba& colour, float kind) {
        SpriteInstanceData s;
        Put(s.centre, centre);
        Put(s.axisU, u);
        Put(s.axisV, v);
        Put(s.colour, colour);
        s.kind = kind;
        out.sprites.push_back(s);
    };
    for (const Sprite& s : list.sprites) {
        const int kind = static_cast<int>(s.kind);
        // The upper limit also keeps a listed sprite from taking the value 4, which is reserved
        // for particles.
        if (!s.position.IsFinite() || !s.rotation.IsFinite() || !std::isfinite(s.size.x) || !std::isfinite(s.size.y) ||
            !Finite(s.colour) || kind < 0 || kind > static_cast<int>(SpriteKind::Target)) {
            ++out.skippedItems;
            continue;
        }
        Vec3 u, v;
        if (s.facing == SpriteFacing::Camera) {
            u = cameraRight * (s.size.x * 0.5f);
            v = cameraUp * (s.size.y * 0.5f);
        } else {
            // A flat sprite's width runs along its local x and its height along its local z. Both
            // axes are half sizes, because the quad reaches out from the centre both ways.
            const Quat q = s.rotation.Normalized();
            u = q * Vec3(s.size.x * 0.5f, 0, 0);
            v = q * Vec3(0, 0, s.size.y * 0.5f);
        }
        addSprite(s.position, u, v, s.colour, static_cast<float>(kind));
    }
    for (const ParticleBillboard& p : particles)
        addSprite(p.position, cameraRight * (p.size * 0.5f), cameraUp * (p.size * 0.5f), p.colour, kSpriteKindSoftDot);
    // Blended sprites draw back to front.
    const Vec3 eye = camera.position;
    // Depth is measured along the view direction, not as straight distance to the eye. Listed
    // sprites and particles are sorted together, so they blend correctly with one another.
    std::sort(out.sprites.begin(), out.sprites.end(), [&](const SpriteInstanceData& a, const SpriteInstanceData& b) {
        const float da = Dot(Vec3(a.centre[0], a.centre[1], a.centre[2]) - eye, cameraForward);
        const float db = Dot(Vec3(b.centre[0], b.centre[1], b.centre[2]) - eye, cameraForward);
        return da > db;
    });
}

BatchCost EstimateBatchCost(const FrameBatch& batch, const std::array<int, kPrimitiveCount>& trianglesPerPrimitive) {
    BatchCost cost;
    cost.drawCalls = 1;  // sky
    cost.triangles = 1;
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const PrimitiveRange& r = batch.ranges[p];
        if (r.count > 0) {
            ++cost.drawCalls;
            cost.triangles += static_cast<std::int64_t>(r.count) * trianglesPerPrimitive[p];
        }
        // Casters are drawn a second time in the shadow pass. Three boxes of 12 triangles, two of
        // them casting, cost 2 calls and 36 + 24 = 60 triangles.
        if (batch.shadow.enabled && r.casters > 0) {
            ++cost.drawCalls;
            cost.triangles += static_cast<std::int64_t>(r.casters) * trianglesPerPrimitive[p];
        }
    }
    if (!batch.lineVertices.empty()) {
        ++cost.drawCalls;
        cost.triangles += static_cast<std::int64_t>(batch.lineVertices.size() / 3);
    }
    if (!batch.sprites.empty()) {
        ++cost.drawCalls;
        cost.triangles += static_cast<std::int64_t>(batch.sprites.size()) * 2;
    }
    return cost;
}

}  // namespace tiltyard::render
