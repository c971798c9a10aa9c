/*
 * Builds small draw lists, turns them into frame batches and checks the grouping, sorting,
 * filtering and shadow setup that come out. No window or graphics context is opened: the tests
 * read the batch's arrays directly. BuildFrameBatch takes the list, the particles and the aspect
 * ratio and writes into a batch owned by the caller, which may be used again for another build.
 */
#include "render/Batching.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/Meshes.h"
#include "support/sample_arena.h"

namespace tiltyard::render {
namespace {

MeshInstance Instance(Primitive p, Vec3 at, bool casts = true, Rgba colour = Rgba::White()) {
    MeshInstance m;
    m.primitive = p;
    // There is no rotation or scale, so elements 12 to 14 of the matrix hold the position
    // unchanged. The grouping test uses the x in element 12 to tell instances apart.
    m.world = WorldMatrix::Compose(at, Quat::Identity());
    m.colour = colour;
    m.castShadows = casts;
    return m;
}

// Builds each primitive's mesh just to count its triangles, indexed by the enum value as the cost
// estimate expects.
std::array<int, kPrimitiveCount> TriangleCounts() {
    std::array<int, kPrimitiveCount> counts{};
    for (int p = 0; p < kPrimitiveCount; ++p) counts[p] = BuildPrimitiveMesh(static_cast<Primitive>(p)).TriangleCount();
    return counts;
}

TEST(Batching, GroupsInstancesByPrimitiveWithCastersFirst) {
    DrawList list;
    list.meshes = {Instance(Primitive::Sphere, {1, 0, 0}, false), Instance(Primitive::Box, {2, 0, 0}),
                   Instance(Primitive::Sphere, {3, 0, 0}, true), Instance(Primitive::Box, {4, 0, 0}, false),
                   Instance(Primitive::Box, {5, 0, 0})};
    FrameBatch batch;
    BuildFrameBatch(list, {}, 1.0f, batch);
    ASSERT_EQ(batch.instances.size(), 5u);
    const PrimitiveRange boxes = batch.ranges[static_cast<int>(Primitive::Box)];
    const PrimitiveRange spheres = batch.ranges[static_cast<int>(Primitive::Sphere)];
    EXPECT_EQ(boxes.count, 3u);
    // Casters stand at the front of their range, so the first casters entries can be drawn as one
    // run for shadows and the whole count as one run for the picture.
    EXPECT_EQ(boxes.casters, 2u);
    EXPECT_EQ(spheres.count, 2u);
    EXPECT_EQ(spheres.casters, 1u);
    // Casters keep their list order, then the rest.
    EXPECT_EQ(batch.instances[boxes.first].world[12], 2.0f);
    EXPECT_EQ(batch.instances[boxes.first + 1].world[12], 5.0f);
    EXPECT_EQ(batch.instances[boxes.first + 2].world[12], 4.0f);
    EXPECT_EQ(batch.instances[spheres.first].world[12], 3.0f);
}

TEST(Batching, BadDataIsLeftOutAndCounted) {
    DrawList list;
    list.meshes = {Instance(Primitive::Box, {0, 0, 0}), Instance(static_cast<Primitive>(42), {0, 0, 0}),
                   Instance(Primitive::Box, {NAN, 0, 0}), Instance(Primitive::Box, {0, 0, 0}, true, {1, INFINITY, 0, 1})};
    list.lines.push_back({{0, 0, 0}, {NAN, 1, 1}, Rgba::White(), 0.1f});
    Sprite bad;
    bad.kind = static_cast<SpriteKind>(9);
    list.sprites.push_back(bad);
    FrameBatch batch;
    BuildFrameBatch(list, {}, 1.0f, batch);
    EXPECT_EQ(batch.instances.size(), 1u);
    // The five are the unknown primitive, the box at NaN, the box with an infinite colour, the
    // line with a NaN end and the sprite of unknown kind. Only the first box is left.
    EXPECT_EQ(batch.skippedItems, 5);
    EXPECT_TRUE(batch.lineVertices.empty());
    EXPECT_TRUE(batch.sprites.empty());
}

TEST(Batching, ArenaFitsWellUnderSixtyDrawCalls) {
    DrawList list;
    BuildSampleArena({}, list);
    EXPECT_GE(list.meshes.size(), 10u * 15u + 60u);
    FrameBatch batch;
    BuildFrameBatch(list, {}, 9.0f / 16.0f, batch);
    const BatchCost cost = EstimateBatchCost(batch, TriangleCounts());
    // The limit depends on the number of primitive kinds and not on the number of instances, so
    // adding more meshes of a known kind must not add draw calls.
    EXPECT_LE(cost.drawCalls, 1 + 2 * kPrimitiveCount + 2);
    EXPECT_TRUE(batch.shadow.enabled);
    EXPECT_EQ(batch.skippedItems, 0);
}

TEST(Batching, SpritesAreSortedFarthestFirst) {
    DrawList list;  // camera at the origin looking along +z
    for (float z : {5.0f, 20.0f, 10.0f}) {
        Sprite s;
        s.position = {0, 0, z};
        list.sprites.push_back(s);
    }
    // The particle lies between two sprites in depth. It must be sorted in among them, not
    // appended after them, because blending needs the farther one drawn first whatever list it
    // came from.
    std::vector<ParticleBillboard> particles = {{{0, 0, 15}, 0.2f, Rgba::White()}};
    FrameBatch batch;
    BuildFrameBatch(list, particles, 1.0f, batch);
    ASSERT_EQ(batch.sprites.size(), 4u);
    EXPECT_EQ(batch.sprites[0].centre[2], 20.0f);
    EXPECT_EQ(batch.sprites[1].centre[2], 15.0f);
    EXPECT_EQ(batch.sprites[1].kind, kSpriteKindSoftDot);
    EXPECT_EQ(batch.sprites[3].centre[2], 5.0f);
}

TEST(Batching, FlatSpritesLieInTheGroundPlane) {
    DrawList list;
    Sprite ring;
    ring.kind = SpriteKind::Ring;
    ring.size = {4, 2};
    list.sprites.push_back(ring);
    FrameBatch batch;
    BuildFrameBatch(list, {}, 1.0f, batch);
    ASSERT_EQ(batch.sprites.size(), 1u);
    // The axes are half extents: a size of 4 by 2 gives 2 along U and 1 along V. V runs along z
    // with no height, where a sprite facing this camera would have it upright.
    EXPECT_FLOAT_EQ(batch.sprites[0].axisU[0], 2.0f);
    EXPECT_FLOAT_EQ(batch.sprites[0].axisU[1], 0.0f);
    EXPECT_FLOAT_EQ(batch.sprites[0].axisV[1], 0.0f);
    EXPECT_FLOAT_EQ(batch.sprites[0].axisV[2], 1.0f);
}

TEST(Batching, ShadowsNeedCastersAndALightFromAbove) {
    DrawList list;
    list.meshes = {Instance(Primitive::Box, {0, 1, 0}, false)};
    FrameBatch batch;
    BuildFrameBatch(list, {}, 1.0f, batch);
    EXPECT_FALSE(batch.shadow.enabled);
    list.meshes[0].castShadows = true;
    // The same batch is filled again on purpose: shadow.enabled must follow the current list in
    // both directions and not keep the last result.
    BuildFrameBatch(list, {}, 1.0f, batch);
    EXPECT_TRUE(batch.shadow.enabled);
    // The caster lands inside the light's view.
    const glm::vec4 clip = batch.shadow.lightViewProjection * glm::vec4(0, 1, 0, 1);
    // After division by w, what the light's view covers lies between -1 and 1 on each axis. A
    // caster outside that range would be missing from the shadow map.
    EXPECT_LT(std::abs(clip.x / clip.w), 1.0f);
    EXPECT_LT(std::abs(clip.y / clip.w), 1.0f);
    EXPECT_LT(std::abs(clip.z / clip.w), 1.0f);
    // The direction is the way the light travels, so pointing it up means light from below the
    // ground, and shadows go off although the caster is still there.
    list.light.direction = {0, 1, 0};
    BuildFrameBatch(list, {}, 1.0f, batch);
    EXPECT_FALSE(batch.shadow.enabled);
}

TEST(Batching, LinesBecomeTwoTrianglesOfTheGivenWidth) {
    DrawList list;
    list.camera.position = {0, 10, 0};
    list.camera.rotation = Quat::AxisAngle(Vec3::Right(), 90);  // looking straight down
    list.lines.push_back({{0, 0, 0}, {0, 0, 5}, Rgba::White(), 0.5f});
    FrameBatch batch;
    BuildFrameBatch(list, {}, 1.0f, batch);
    ASSERT_EQ(batch.lineVertices.size(), 6u);
    const auto& a = batch.lineVertices[0].position;
    const auto& b = batch.lineVertices[1].position;
    // The first two vertices are the two sides of the ribbon at one end, so their distance is the
    // width, 0.5, and not the line's length of 5.
    EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 0.5f, 1e-4f);
    EXPECT_NEAR(a[1], 0.0f, 1e-4f);  // seen from above, the ribbon lies flat
}

}  // namespace
}  // namespace tiltyard::render
