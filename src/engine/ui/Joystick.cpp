/*
 * Turns the frame's input into one stick deflection. The pointer's drag is measured first, from
 * the point where it went down; then a scripted override, the keys or the pad, the first of them
 * in use, overwrites it. The values are rebuilt from zero on each call, while the origin stays
 * until the next press.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/Input.h"

namespace tiltyard {

void Joystick::Follow(int w, int h) {
    const InputState& in = Input();
    if (in.PointerDown()) {
        origin_[0] = in.PointerPosition().x;
        origin_[1] = in.PointerPosition().y;
    }
    shown_ = in.PointerHeld();
    value_[0] = value_[1] = 0;
    if (in.PointerHeld()) {
        const float r = radius * OverlayScale(w, h);
        float dx = (in.PointerPosition().x - origin_[0]) / r;
        float dy = (in.PointerPosition().y - origin_[1]) / r;
        const float len = std::sqrt(dx * dx + dy * dy);
        // Beyond the radius only the direction counts: a drag of (3, 4) radii has length 5 and
        // gives (0.6, 0.8).
        if (len > 1) {
            dx /= len;
            dy /= len;
        }
        value_[0] = dx;
        value_[1] = dy;
    }
    if (in.JoystickOverridden()) {
        value_[0] = in.JoystickHorizontal();
        value_[1] = in.JoystickVertical();
        return;
    }
    // Keys steer like a deflected stick.
    const float kh = in.Axis("Horizontal"), kv = in.Axis("Vertical");
    if (kh != 0 || kv != 0) {
        const float len = std::sqrt(kh * kh + kv * kv);
        value_[0] = kh / len;
        value_[1] = kv / len;
        return;
    }
    // A pad's left stick, as far as it is pushed.
    const Vec2 pad = in.PadStick();
    if (pad.x != 0 || pad.y != 0) {
        value_[0] = pad.x;
        value_[1] = pad.y;
    }
}

}  // namespace tiltyard
