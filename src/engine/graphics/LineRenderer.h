#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

// A two-point line in world space (the aim line).
class LineRenderer : public Cloneable<LineRenderer> {
public:
    Vec3 points[2];
    Rgba color = Rgba::White();
    float width = 0.25f;
    void SetPosition(int i, Vec3 p) { points[i & 1] = p; }
};

}  // namespace tiltyard
