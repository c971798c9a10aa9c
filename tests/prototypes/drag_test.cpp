/*
 * Plays pointer events against a draggable image and checks when it follows the pointer. Each
 * event is queued and then given one frame of its own, so its effect can be read straight after
 * the call. The action numbers are used as 0 for press, 1 for move and 2 for release.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "prototypes/DragControll.h"

using namespace tiltyard;

namespace {
// A 200 x 100 sticker at (540, 960) on a screen of the reference size.
struct Sticker {
    Runtime runtime;
    SceneObject* sticker = nullptr;
    DragControll* drag = nullptr;
    Sticker() {
        runtime.RegisterScene(0, "T", [this](Scene& s) {
            sticker = &s.CreateObject("Sticker");
            sticker->transform().SetLocalPosition({540, 960, 0});
            sticker->AddComponent<Image>().rect = {200, 100};
            drag = &sticker->AddComponent<DragControll>();
        });
        runtime.LoadSceneNow(0);
        runtime.Frame(1.0f / 60);
    }
    void Pointer(int action, float x, float y) {
        Input().QueuePointer(action, x, y);
        runtime.Frame(1.0f / 60);
    }
    Vec3 At() const { return sticker->transform().Position(); }
};
}  // namespace

TEST(DragControll, FollowsAPressThatStartsOnIt) {
    Sticker s;
    // The press is 60 right of the centre and 20 above it, inside the half extents of 100 and 50.
    // The next move puts the centre exactly under the pointer, so this offset is not kept.
    s.Pointer(0, 600, 980);
    s.Pointer(1, 300, 400);
    EXPECT_TRUE(s.drag->Dragging());
    EXPECT_TRUE(PositionsEqual(s.At(), {300, 400, 0})) << "under the pointer";
    s.Pointer(1, 320, 420);
    EXPECT_TRUE(PositionsEqual(s.At(), {320, 420, 0}));
    s.Pointer(2, 320, 420);
    EXPECT_FALSE(s.drag->Dragging());
    s.Pointer(1, 900, 900);
    EXPECT_TRUE(PositionsEqual(s.At(), {320, 420, 0})) << "a released pointer drags nothing";
}

TEST(DragControll, APressBesideItLeavesItAlone) {
    Sticker s;
    s.Pointer(0, 700, 960);  // 160 right of the centre: outside the 200-wide sticker
    // This move would carry the sticker away if a drag had begun.
    s.Pointer(1, 100, 100);
    EXPECT_FALSE(s.drag->Dragging());
    EXPECT_TRUE(PositionsEqual(s.At(), {540, 960, 0}));
}
