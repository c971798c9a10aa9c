#pragma once
#include <string>

#include "core/Rgba.h"
#include "engine/Component.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

enum class TextAlign { Left, Center, Right };

// A text widget: on the screen overlay, or in the world above an object (`inWorld`).
class TextLabel : public Cloneable<TextLabel> {
public:
    std::string text;
    Rgba color = Rgba::White();
    float fontSize = 48;  // reference pixels (screen) or world units x 100 (world)
    TextAlign align = TextAlign::Center;
    bool inWorld = false;
    bool outline = true;
    bool wrap = false;  // screen labels: break lines at words to stay within the rect's width
    WidgetRect rect{600, 80};
};

}  // namespace tiltyard
