#pragma once
#include "engine/Input.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

class Transform;

// What a drag handler is told: the screen pixels of the pointer's current hit.
struct PointerDragEvent {
    Vec2 screenPosition;
};

// Turns pointer down, move and up over one screen widget into begin-drag, drag and end-drag:
// a press that starts over the widget and then moves is a drag until the pointer goes up.
class DragGesture {
public:
    struct Events {
        bool begin = false, drag = false, end = false;
        PointerDragEvent data;
    };
    Events Step(const InputState& input, const Transform& widget, const WidgetRect& rect, int screenWidth,
                int screenHeight);
    bool Dragging() const { return dragging_; }

private:
    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 last_;
};

}  // namespace tiltyard
