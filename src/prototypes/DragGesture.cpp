/*
 * Turns per-frame pointer state into drag events: a press inside the widget arms the gesture, the
 * first movement while held begins the drag, and release ends it.
 */
#include "prototypes/DragGesture.h"

#include <cmath>

#include "engine/SceneObject.h"

namespace tiltyard {

DragGesture::Events DragGesture::Step(const InputState& input, const Transform& widget, const WidgetRect& rect,
                                      int screenWidth, int screenHeight) {
    Events e;
    const Vec2 at = input.PointerPosition();
    e.data.screenPosition = at;
    if (input.PointerDown()) {
        float rx = 0, ry = 0;
        ScreenToReference(at.x, at.y, rect, screenWidth, screenHeight, rx, ry);
        const Vec3 centre = widget.Position();
        // Edges count as inside: a width of 200 centred on 300 accepts x from 200 to 400.
        pressed_ = std::fabs(rx - centre.x) <= rect.width * 0.5f && std::fabs(ry - centre.y) <= rect.height * 0.5f;
        // Keeps the jump to the press point from counting as movement.
        last_ = at;
    }
    const bool moved = at.x != last_.x || at.y != last_.y;
    if (pressed_ && input.PointerHeld() && moved) {
        e.begin = !dragging_;
        dragging_ = true;
        e.drag = true;
    }
    last_ = at;
    if (input.PointerUp() || !input.PointerHeld()) {
        // A press that never moved ends without an end event.
        e.end = dragging_;
        pressed_ = dragging_ = false;
    }
    return e;
}

}  // namespace tiltyard
