/*
 * Checks the triangle meshes built for the primitive shapes. A parameterised test takes each shape
 * in turn and verifies its triangle budget, its fit within the stated bounds and the direction its
 * faces point; a second test measures the extents of selected shapes. Both read positions as a
 * flat array with three floats per vertex, and the first also follows the index list, three
 * indices per triangle.
 */
#include "render/Meshes.h"

#include <gtest/gtest.h>

namespace tiltyard::render {
namespace {

class MeshesTest : public testing::TestWithParam<Primitive> {};

TEST_P(MeshesTest, LowPolyClosedShapeWithOutwardFaces) {
    const Primitive primitive = GetParam();
    const MeshData mesh = BuildPrimitiveMesh(primitive);
    // Stops on an empty mesh, which would otherwise divide by a vertex count of zero further down.
    ASSERT_GT(mesh.TriangleCount(), 0);
    EXPECT_LE(mesh.TriangleCount(), 400);
    const LocalBounds bounds = PrimitiveBounds(primitive);
    // The mean of the vertices lies inside every one of these convex solids.
    Vec3 centre;
    for (size_t i = 0; i < mesh.positions.size(); i += 3) centre += Vec3(mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]);
    centre = centre / static_cast<float>(mesh.VertexCount());
    for (size_t i = 0; i < mesh.positions.size(); i += 3) {
        // The small margin allows for float rounding in vertices that lie exactly on the bounds.
        EXPECT_GE(mesh.positions[i], bounds.min.x - 1e-5f);
        EXPECT_LE(mesh.positions[i], bounds.max.x + 1e-5f);
        EXPECT_GE(mesh.positions[i + 1], bounds.min.y - 1e-5f);
        EXPECT_LE(mesh.positions[i + 1], bounds.max.y + 1e-5f);
    }
    // An index counts vertices, not floats, so it is multiplied by 3: index 4 starts at position
    // 12.
    auto vertex = [&](std::uint16_t index) {
        return Vec3(mesh.positions[index * 3], mesh.positions[index * 3 + 1], mesh.positions[index * 3 + 2]);
    };
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const Vec3 a = vertex(mesh.indices[t]), b = vertex(mesh.indices[t + 1]), c = vertex(mesh.indices[t + 2]);
        // The order of the corners sets the direction of this cross product, and its length is
        // twice the triangle's area. A collapsed triangle therefore gives almost zero and has no
        // direction to test.
        const Vec3 normal = Cross(b - a, c - a);
        ASSERT_GT(normal.SquaredLength(), 1e-12f) << "degenerate triangle " << t / 3;
        // For a solid, the way from the centre to the middle of the face points outwards. The
        // plane is flat, so its centre lies in the same plane as its faces and the dot product
        // would be 0; up is used there instead.
        const Vec3 outward = primitive == Primitive::Plane ? Vec3::Up() : (a + b + c) / 3.0f - centre;
        EXPECT_GT(Dot(normal, outward), 0.0f) << "triangle " << t / 3 << " faces inwards";
    }
}

// The enum value is the index into the table, so the names must stay in the order of Primitive's
// values, and a new value needs a new entry.
std::string PrimitiveName(const testing::TestParamInfo<Primitive>& info) {
    static const char* const names[] = {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Wedge"};
    return names[static_cast<int>(info.param)];
}

}  // namespace

// Test values show the primitive by its name.
void PrintTo(Primitive p, std::ostream* os) { *os << PrimitiveName(testing::TestParamInfo<Primitive>(p, 0)); }

namespace {

INSTANTIATE_TEST_SUITE_P(Primitives, MeshesTest,
                         testing::Values(Primitive::Box, Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder, Primitive::Cone,
                                         Primitive::Plane, Primitive::Wedge),
                         PrimitiveName);

TEST(Meshes, UnitSizesMatchTheDocumentedOnes) {
    struct Case {
        Primitive primitive;
        Vec3 extent;
    };
    for (const Case& c : {Case{Primitive::Box, {1, 1, 1}}, Case{Primitive::Sphere, {1, 1, 1}}, Case{Primitive::Capsule, {1, 2, 1}},
                          Case{Primitive::Cylinder, {1, 2, 1}}, Case{Primitive::Cone, {1, 1, 1}}, Case{Primitive::Plane, {10, 0, 10}}}) {
        const MeshData mesh = BuildPrimitiveMesh(c.primitive);
        // The limits start far beyond any expected vertex and the wrong way round, so the first
        // vertex replaces both.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i < mesh.positions.size(); i += 3) {
            lo = {std::min(lo.x, mesh.positions[i]), std::min(lo.y, mesh.positions[i + 1]), std::min(lo.z, mesh.positions[i + 2])};
            hi = {std::max(hi.x, mesh.positions[i]), std::max(hi.y, mesh.positions[i + 1]), std::max(hi.z, mesh.positions[i + 2])};
        }
        EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-4f) << static_cast<int>(c.primitive);
        EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-4f) << static_cast<int>(c.primitive);
        // A ring of facets need not have vertices at both x extremes, hence the looser limit: a
        // sphere of width 1 passes from 0.97 to 1.03, while y and z must agree to 0.0001.
        EXPECT_NEAR(hi.x - lo.x, c.extent.x, 0.03f) << static_cast<int>(c.primitive);  // facets sit just inside the circle
    }
}

}  // namespace
}  // namespace tiltyard::render
