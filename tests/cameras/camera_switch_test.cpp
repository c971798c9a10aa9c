/*
 * Switches between two cameras with key presses and checks which one is live, what the orbit
 * camera follows and what the label reads. The fixture wires everything in the scene builder and
 * runs one frame, so the first view is already showing when a test begins. Presses build on each
 * other: each starts from the view and target the previous one left.
 */
#include <gtest/gtest.h>

#include "cameras/CameraSwitch.h"
#include "cameras/SmoothFollowing.h"
#include "engine/Input.h"
#include "engine/Runtime.h"

using namespace tiltyard;

namespace {
// Two cameras, the second an orbit rig, and two things it can follow.
struct Switcher {
    Runtime runtime;
    CameraSwitch* views = nullptr;
    Camera *first = nullptr, *second = nullptr;
    SmoothFollowing* orbit = nullptr;
    TextLabel* label = nullptr;
    SceneObject *hero = nullptr, *rider = nullptr;
    Switcher() {
        runtime.RegisterScene(0, "T", [this](Scene& s) {
            hero = &s.CreateObject("Hero");
            rider = &s.CreateObject("Rider");
            first = &s.CreateObject("One").AddComponent<Camera>();
            SceneObject& o = s.CreateObject("Two");
            second = &o.AddComponent<Camera>();
            orbit = &o.AddComponent<SmoothFollowing>();
            // Starting on the first target makes the retargeting visible, since arrival must
            // change it to the rider.
            orbit->target = hero;
            SceneObject& ui = s.CreateObject("Switch");
            label = &ui.AddComponent<TextLabel>();
            views = &ui.AddComponent<CameraSwitch>();
            views->views = {Ref<Camera>(first), Ref<Camera>(second)};
            // Names are matched to cameras by position, so both lists need the same order.
            views->viewNames = {"one", "orbit"};
            views->targets = {ObjectRef(hero), ObjectRef(rider)};
            views->label = label;
        });
        runtime.LoadSceneNow(0);
        runtime.Frame(1.0f / 60);
    }
    // Down and up are queued before one frame, so a tap counts once and leaves no key held for the
    // next press.
    void Press(Key k) {
        Input().QueueKey(k, true);
        Input().QueueKey(k, false);
        runtime.Frame(1.0f / 60);
    }
};
}  // namespace

TEST(CameraSwitch, TabShowsOneCameraAndRetargetsAnOrbitOnArrival) {
    Switcher s;
    EXPECT_EQ(Camera::Main(), s.first);
    EXPECT_FALSE(s.second->enabled());
    EXPECT_EQ(s.label->text, "Camera: one");

    s.Press(Key::Tab);
    EXPECT_EQ(Camera::Main(), s.second);
    EXPECT_FALSE(s.first->enabled());
    // Arriving at an orbit camera moves it on to the next entry in the target list, here from hero
    // to rider.
    EXPECT_EQ(s.orbit->target.Get(), s.rider);
    EXPECT_EQ(s.label->text, "Camera: orbit (Rider)") << "names the new target";

    s.Press(Key::Enter);
    // Enter steps through targets without leaving the camera. The rider was last in the list, so
    // it goes back to the hero.
    EXPECT_EQ(s.orbit->target.Get(), s.hero);
    EXPECT_EQ(s.label->text, "Camera: orbit (Hero)");

    s.Press(Key::Tab);
    EXPECT_EQ(Camera::Main(), s.first) << "wraps round";
}
