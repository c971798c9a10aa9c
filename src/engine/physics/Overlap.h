#pragma once
// Whether two convex collider shapes, placed in the world, overlap. Boxes (sharp-cornered, as
// the collider describes them), spheres and capsules get exact tests; any other convex shape
// goes through Bullet's closest-points detector with its margins.
#include <btBulletCollisionCommon.h>

namespace tiltyard::physics {

bool ShapesOverlap(const btConvexShape& a, const btTransform& placedA, const btConvexShape& b, const btTransform& placedB);

}  // namespace tiltyard::physics
