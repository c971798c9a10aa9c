#pragma once
#include "core/Rgba.h"
#include "engine/Component.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

enum class ImageShape { RoundedRect, Circle, Panel, WheelSectors, Banner, Marker, Picture };

// A screen image: a coloured shape with a radial fill amount.
class Image : public Cloneable<Image> {
public:
    Rgba color = Rgba::White();
    float fillAmount = 1;
    ImageShape shape = ImageShape::RoundedRect;
    WidgetRect rect;
    int pictureId = 0;  // which procedural picture, for ImageShape::Picture
};

}  // namespace tiltyard
