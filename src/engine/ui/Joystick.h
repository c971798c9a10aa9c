#pragma once
#include "engine/Component.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

// The floating joystick: appears under the finger where it goes down, follows it, and yields
// two values in -1..1. A scripted override, the steering keys or a pad's left stick replace the
// finger's values.
class Joystick : public Cloneable<Joystick> {
protected:
    void OnLiveChanged(bool live) override;

public:
    float radius = 160;  // reference pixels of full deflection

    float Horizontal() const { return value_[0]; }
    float Vertical() const { return value_[1]; }
    bool Shown() const { return shown_; }
    float OriginX() const { return origin_[0]; }  // screen pixels
    float OriginY() const { return origin_[1]; }

    // Called by the overlay step once per frame, after input.
    void Follow(int screenWidth, int screenHeight);

private:
    float value_[2] = {0, 0};
    float origin_[2] = {0, 0};
    bool shown_ = false;
};

}  // namespace tiltyard
