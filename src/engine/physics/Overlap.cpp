#include "engine/physics/Overlap.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tiltyard::physics {

namespace {

// A shape as simple geometry: a sphere swept along a segment (a sphere has a segment of no
// length; a capsule its axis), or an oriented box.
struct Primitive {
    enum class Kind { Swept, Box, Other } kind = Kind::Other;
    btVector3 p, q;  // the swept segment
    btScalar radius = 0;
    btMatrix3x3 axes;  // the box's axes as columns
    btVector3 centre, half;
};

Primitive Describe(const btConvexShape& shape, const btTransform& placed) {
    Primitive s;
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        s.kind = Primitive::Kind::Box;
        s.axes = placed.getBasis();
        s.centre = placed.getOrigin();
        s.half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        s.kind = Primitive::Kind::Swept;
        s.p = s.q = placed.getOrigin();
        s.radius = static_cast<const btSphereShape&>(shape).getRadius();
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const btVector3 along = placed.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
        s.kind = Primitive::Kind::Swept;
        s.p = placed.getOrigin() - along;
        s.q = placed.getOrigin() + along;
        s.radius = capsule.getRadius();
        break;
    }
    default: break;
    }
    return s;
}

// Squared distance between segments p1q1 and p2q2 (closest points by the usual clamped solve).
btScalar SegmentSegment2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    constexpr btScalar kEpsilon = 1e-12f;
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= kEpsilon && e <= kEpsilon) return r.dot(r);
    if (a <= kEpsilon) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kEpsilon) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            // Parallel segments: any s will do, the clamping below finds the matching t.
            s = denom > 1e-7f * a * e ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from segment pq to a box. In the box's frame the squared distance along the
// segment is a sum of per-axis clamped quadratics; between the points where the segment crosses
// a face plane each is a fixed quadratic, minimised in closed form.
btScalar SegmentBox2(const btVector3& p, const btVector3& q, const Primitive& box) {
    const btVector3 a = (p - box.centre) * box.axes;  // row vector times basis: the box-frame coordinates
    const btVector3 d = (q - p) * box.axes;
    const btVector3& h = box.half;
    // The usual case for a trigger volume: a part that starts inside it.
    if (std::fabs(a[0]) <= h[0] && std::fabs(a[1]) <= h[1] && std::fabs(a[2]) <= h[2]) return 0;
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (btScalar side : {-h[i], h[i]}) {
            const btScalar t = (side - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight: a plain insertion sort
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    btScalar best = std::numeric_limits<btScalar>::max();
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar t0 = cuts[k], t1 = cuts[k + 1];
        const btScalar middle = (t0 + t1) / 2;
        btScalar offset[3];
        bool outside[3];
        btScalar curve = 0, slope = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = a[i] + middle * d[i];
            outside[i] = x > h[i] || x < -h[i];
            offset[i] = x > h[i] ? a[i] - h[i] : a[i] + h[i];
            if (!outside[i]) continue;
            curve += d[i] * d[i];
            slope += offset[i] * d[i];
        }
        const btScalar t = curve > 0 ? std::clamp(-slope / curve, t0, t1) : t0;
        btScalar sum = 0;
        for (int i = 0; i < 3; ++i) {
            if (!outside[i]) continue;
            const btScalar x = offset[i] + t * d[i];
            sum += x * x;
        }
        best = std::min(best, sum);
    }
    return best;
}

// Separating axes of two oriented boxes: their faces' normals and the nine edge crossings.
bool BoxBox(const Primitive& A, const Primitive& B) {
    constexpr btScalar kParallel = 1e-6f;
    btScalar R[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = A.axes.getColumn(i).dot(B.axes.getColumn(j));
            absR[i][j] = std::fabs(R[i][j]) + kParallel;
        }
    const btVector3 t = (B.centre - A.centre) * A.axes;
    const btVector3& a = A.half;
    const btVector3& b = B.half;
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
        if (std::fabs(t[i]) >= a[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >= ra + b[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
            const btScalar rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) >= ra + rb) return false;
        }
    }
    return true;
}

bool Closest(const btConvexShape& a, const btTransform& placedA, const btConvexShape& b, const btTransform& placedB) {
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = placedA;
    input.m_transformB = placedB;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector detector(&a, &b, &simplex, &depth);
    btPointCollector closest;
    detector.getClosestPoints(input, closest, nullptr);
    return closest.m_hasResult && closest.m_distance < 0;
}

}  // namespace

bool ShapesOverlap(const btConvexShape& a, const btTransform& placedA, const btConvexShape& b, const btTransform& placedB) {
    using Kind = Primitive::Kind;
    const Primitive x = Describe(a, placedA);
    const Primitive y = Describe(b, placedB);
    if (x.kind == Kind::Swept && y.kind == Kind::Swept) {
        const btScalar reach = x.radius + y.radius;
        return SegmentSegment2(x.p, x.q, y.p, y.q) < reach * reach;
    }
    if (x.kind == Kind::Swept && y.kind == Kind::Box) return SegmentBox2(x.p, x.q, y) < x.radius * x.radius;
    if (x.kind == Kind::Box && y.kind == Kind::Swept) return SegmentBox2(y.p, y.q, x) < y.radius * y.radius;
    if (x.kind == Kind::Box && y.kind == Kind::Box) return BoxBox(x, y);
    return Closest(a, placedA, b, placedB);
}

}  // namespace tiltyard::physics
