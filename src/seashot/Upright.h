#pragma once
#include "core/Quat.h"

namespace tiltyard {

// The figure's "stand up" rule: keep only the rotation's y part against a large w, which
// leaves a turn about world vertical of at most about 11.4 degrees.
inline Quat UprightAboutVertical(Quat rotation) { return Quat{0, rotation.y, 0, 10}.Normalized(); }

}  // namespace tiltyard
