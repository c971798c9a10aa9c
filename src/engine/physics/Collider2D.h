#pragma once
#include "engine/Component.h"

namespace tiltyard {

enum class Collider2DShape { Circle, Box };

// A 2D trigger on the screen overlay, in reference pixels around its object's position, turned
// with the object's rotation about the view axis.
class Collider2D : public Cloneable<Collider2D> {
public:
    Collider2DShape shape = Collider2DShape::Circle;
    float radius = 50;
    float width = 100, height = 100;
    float offsetX = 0, offsetY = 0;
    bool isTrigger = true;

protected:
    void OnLiveChanged(bool live) override;
};

}  // namespace tiltyard
