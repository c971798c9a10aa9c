#pragma once
#include "core/Vec3.h"
#include "engine/Component.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

// A screen widget's second place, for screens wider than tall: the overlay step moves the
// object's local position between `tall` and `wide` as the screen turns. Children keep their
// offsets, so one placement on a pop-up moves the whole pop-up.
class ScreenPlacement : public Cloneable<ScreenPlacement> {
protected:
    void OnLiveChanged(bool live) override;

public:
    enum class Side { None, Left, Right };

    Vec3 tall;
    Vec3 wide;
    // With Left or Right, wide.x is the distance (reference pixels) of the widget's centre from
    // that edge of the screen, however wide the screen is; the widget keeps a centre anchor.
    Side wideSide = Side::None;

    void Apply(int screenWidth, int screenHeight);
};

// A screen wider than tall gets the wide arrangement.
inline bool IsWideScreen(int width, int height) { return width > height; }

}  // namespace tiltyard
