#pragma once
#include <nlohmann/json.hpp>

#include "core/Vec3.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"

namespace tiltyard::content {

// How the report writes a point or a scale: [x, y, z].
inline nlohmann::json Array(Vec3 v) { return {v.x, v.y, v.z}; }

// Whether a panel or banner the report names is on screen.
inline bool Shown(const ObjectRef& o) { return o && o->activeSelf(); }

}  // namespace tiltyard::content
