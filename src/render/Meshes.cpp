/*
 * Builds the triangle mesh for each primitive kind in its own local space, centred on the origin.
 * Round solids are given as a profile of (radius, y) rows that Lathe sweeps around the y axis,
 * while the box, plane and wedge place their corners directly. All of them go through a Builder,
 * whose Vertex call returns the index that later triangles refer to, so corners are added before
 * the faces that use them. PrimitiveBounds states the sizes separately, so a changed dimension has
 * to be changed in both functions.
 */
#include "render/Meshes.h"

#include <cmath>

namespace tiltyard::render {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// Few enough facets to read as low-poly, enough that spheres still look round.
constexpr int kSegments = 14;
constexpr int kSphereRings = 8;
// Rings per half sphere. The capsule passes twice this number, so its count stays even and one
// ring falls exactly on the equator, which Sphere needs to form the straight side.
constexpr int kCapRings = 3;

class Builder {
public:
    // Returns the new vertex's index: after the first three floats, 3 / 3 - 1 = 0. Indices are
    // 16-bit, far above the largest mesh here, the sphere with 7 * 14 + 2 = 100 vertices.
    std::uint16_t Vertex(Vec3 p) {
        mesh_.positions.insert(mesh_.positions.end(), {p.x, p.y, p.z});
        return static_cast<std::uint16_t>(mesh_.positions.size() / 3 - 1);
    }
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }
    // A quad given in the order that winds outwards: a-b-c and a-c-d.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Moves the mesh out, so this has to be the last call on a Builder.
    MeshData Take() { return std::move(mesh_); }

private:
    MeshData mesh_;
};

// Angle 0 lies on +z and a quarter turn on +x, so rising angles run counter-clockwise seen from
// above. The winding of the faces in Lathe depends on that direction.
Vec3 Ring(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

// Rows of rings from bottom to top (radius, y); a zero radius row is a single pole vertex.
// Adjacent rows are stitched, which covers spheres, capsules, cylinders and cones alike.
MeshData Lathe(const std::vector<std::pair<float, float>>& rows, bool capBottom, bool capTop) {
    Builder b;
    std::vector<std::vector<std::uint16_t>> ids;
    for (const auto& [radius, y] : rows) {
        std::vector<std::uint16_t> row;
        if (radius <= 0) {
            row.push_back(b.Vertex({0, y, 0}));
        } else {
            // No vertex is repeated at the full turn; the stitching wraps from segment 13 back to
            // 0 instead.
            for (int s = 0; s < kSegments; ++s) row.push_back(b.Vertex(Ring(2 * kPi * s / kSegments, radius, y)));
        }
        ids.push_back(std::move(row));
    }
    for (size_t r = 0; r + 1 < ids.size(); ++r) {
        const auto& lo = ids[r];
        const auto& hi = ids[r + 1];
        for (int s = 0; s < kSegments; ++s) {
            const int n = (s + 1) % kSegments;
            // A pole joins its neighbour with a fan of single triangles. Two pole rows must not be
            // adjacent, because this branch reads the row above as a full ring.
            if (lo.size() == 1) {
                b.Triangle(lo[0], hi[n], hi[s]);
            } else if (hi.size() == 1) {
                b.Triangle(lo[s], lo[n], hi[0]);
            } else {
                b.Quad(lo[s], lo[n], hi[n], hi[s]);
            }
        }
    }
    // A cap is a fan around an extra centre vertex. An end row that is already a pole is closed
    // and gets none. The bottom fan runs against the ring's direction so that it faces down; the
    // top one follows it.
    if (capBottom && ids.front().size() > 1) {
        const auto& row = ids.front();
        const std::uint16_t centre = b.Vertex({0, rows.front().second, 0});
        for (int s = 0; s < kSegments; ++s) b.Triangle(centre, row[(s + 1) % kSegments], row[s]);
    }
    if (capTop && ids.back().size() > 1) {
        const auto& row = ids.back();
        const std::uint16_t centre = b.Vertex({0, rows.back().second, 0});
        for (int s = 0; s < kSegments; ++s) b.Triangle(centre, row[s], row[(s + 1) % kSegments]);
    }
    return b.Take();
}

MeshData Box() {
    Builder b;
    // Each face: outward normal n, and two axes u, v with Cross(u, v) == n.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& f : faces) {
        // The face centre lies half a unit along the normal and the corners half a unit along u
        // and v. For +x the first corner is (0.5, -0.5, -0.5).
        const Vec3 c = f[0] * 0.5f, u = f[1] * 0.5f, v = f[2] * 0.5f;
        const auto p0 = b.Vertex(c - u - v), p1 = b.Vertex(c + u - v), p2 = b.Vertex(c + u + v), p3 = b.Vertex(c - u + v);
        b.Quad(p0, p1, p2, p3);
    }
    return b.Take();
}

MeshData Sphere(float radius, float centreLow, float centreHigh, int rings) {
    // Lower hemisphere around centreLow, upper around centreHigh (equal for a sphere).
    std::vector<std::pair<float, float>> rows;
    for (int r = 0; r <= rings; ++r) {
        const float polar = kPi * r / rings;  // 0 at the bottom pole
        const float y = -std::cos(polar) * radius;
        // The float sine of pi is not exactly zero, so both ends are forced to 0, the value Lathe
        // recognises as a pole.
        const float ringRadius = (r == 0 || r == rings) ? 0.0f : std::sin(polar) * radius;
        const float centre = (2 * r < rings) ? centreLow : (2 * r > rings ? centreHigh : centreLow);
        rows.emplace_back(ringRadius, centre + y);
        // With two centres the equator is emitted once around each. For the capsule that gives
        // rows at y = -0.5 and y = 0.5, and stitching them makes the straight side.
        if (2 * r == rings && centreHigh != centreLow) rows.emplace_back(ringRadius, centreHigh + y);
    }
    return Lathe(rows, false, false);
}

MeshData Plane() {
    Builder b;
    const auto a = b.Vertex({-5, 0, -5}), c = b.Vertex({5, 0, -5}), d = b.Vertex({5, 0, 5}), e = b.Vertex({-5, 0, 5});
    // Up is +y: Cross(+z, +x) = +y.
    b.Quad(a, e, d, c);
    return b.Take();
}

// The upright back is at -z and the slope falls towards +z. Six corners are shared by all faces.
MeshData Wedge() {
    Builder b;
    const auto bl = b.Vertex({-0.5f, -0.5f, -0.5f}), br = b.Vertex({0.5f, -0.5f, -0.5f});
    const auto fl = b.Vertex({-0.5f, -0.5f, 0.5f}), fr = b.Vertex({0.5f, -0.5f, 0.5f});
    const auto tl = b.Vertex({-0.5f, 0.5f, -0.5f}), tr = b.Vertex({0.5f, 0.5f, -0.5f});
    b.Quad(bl, br, fr, fl);  // bottom
    b.Quad(bl, tl, tr, br);  // back
    b.Quad(tl, fl, fr, tr);  // slope
    b.Triangle(bl, fl, tl);  // left
    b.Triangle(br, tr, fr);  // right
    return b.Take();
}

}  // namespace

MeshData BuildPrimitiveMesh(Primitive primitive) {
    switch (primitive) {
        case Primitive::Box: return Box();
        case Primitive::Sphere: return Sphere(0.5f, 0, 0, kSphereRings);
        case Primitive::Capsule: return Sphere(0.5f, -0.5f, 0.5f, 2 * kCapRings);
        case Primitive::Cylinder: return Lathe({{0.5f, -1.0f}, {0.5f, 1.0f}}, true, true);
        case Primitive::Cone: return Lathe({{0.5f, -0.5f}, {0.0f, 0.5f}}, true, false);
        case Primitive::Plane: return Plane();
        case Primitive::Wedge: return Wedge();
    }
    // Reached only by a value outside the enumerators.
    return Box();
}

LocalBounds PrimitiveBounds(Primitive primitive) {
    switch (primitive) {
        case Primitive::Capsule:
        case Primitive::Cylinder: return {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}};
        case Primitive::Plane: return {{-5, 0, -5}, {5, 0, 5}};
        default: return {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    }
}

}  // namespace tiltyard::render
