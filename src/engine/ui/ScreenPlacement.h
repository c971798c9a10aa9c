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
    // The images and texts of the object and of its children are this many reference pixels
    // wider on a tall screen, and on a wide one at least `wideWidenAspect` times as wide as
    // high (a panel that has room beside it on a phone but not on a squarish window). A widget
    // placed by its side keeps its distance from that edge.
    float tallWiden = 0;
    float wideWiden = 0;
    float wideWidenAspect = 1.7f;

    void Apply(int screenWidth, int screenHeight);

private:
    float widened_ = 0;
};

// A screen wider than tall gets the wide arrangement.
inline bool IsWideScreen(int width, int height) { return width > height; }

}  // namespace tiltyard
