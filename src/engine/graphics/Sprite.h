#pragma once
#include "core/Math.h"
#include "engine/Component.h"

namespace tiltyard {

enum class SpriteKind { Ring, Disc, Arrow, Target };

// A flat picture in the world, lying in the object's local x-y plane.
class Sprite : public Cloneable<Sprite> {
public:
    SpriteKind kind = SpriteKind::Ring;
    Rgba color = Rgba::White();
    float size = 1;
};

}  // namespace tiltyard
