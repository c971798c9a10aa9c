#pragma once
#include "core/Vec3.h"
#include "engine/Component.h"

namespace tiltyard {

// A screen widget's second place, for screens wider than tall: the overlay step moves the
// object's local position between `tall` and `wide` as the screen turns. Children keep their
// offsets, so one placement on a pop-up moves the whole pop-up.
class ScreenPlacement : public Cloneable<ScreenPlacement> {
protected:
    void OnLiveChanged(bool live) override;

public:
    Vec3 tall;
    Vec3 wide;

    void Apply(bool wideScreen);
};

// A screen wider than tall gets the wide arrangement.
inline bool IsWideScreen(int width, int height) { return width > height; }

}  // namespace tiltyard
