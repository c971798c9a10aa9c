/*
 * Drives a PanelController over three plain panels and checks which one is active. Build makes a
 * fresh scene with chosen starting states, a frame lets the controller settle on the horse panel,
 * and the Chose methods then switch panels at once.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/Runtime.h"
#include "hud/PanelController.h"

using namespace tiltyard;

namespace {
using Shown = std::array<bool, 3>;  // horse, speed, spear

class PanelTest : public ::testing::Test {
protected:
    // Three panels in the given states, before the controller's first frame.
    void Build(Shown initial) {
        // The start states are captured by value because the builder runs later, inside
        // LoadSceneNow. A new Build replaces scene 0, so one test can go through several cases.
        runtime.RegisterScene(0, "Panels", [this, initial](Scene& s) {
            PanelController& c = s.CreateObject("Menu").AddComponent<PanelController>();
            // Same order as Shown, so index i means the same panel in the start states, in these
            // fields and in Now.
            ObjectRef* fields[3] = {&c.horsePanel, &c.speedPanel, &c.spearPanel};
            for (int i = 0; i < 3; ++i) {
                SceneObject& panel = s.CreateObject("Panel" + std::to_string(i));
                panel.SetActive(initial[i]);
                *fields[i] = &panel;
            }
            controller = &c;
        });
        runtime.LoadSceneNow(0);
    }
    Shown Now() const {
        return {controller->horsePanel->activeSelf(), controller->speedPanel->activeSelf(),
                controller->spearPanel->activeSelf()};
    }

    Runtime runtime;
    Ref<PanelController> controller;
};

TEST_F(PanelTest, FirstFrameShowsTheMountTabWhateverWasShown) {
    for (const Shown initial : {Shown{false, false, false}, Shown{true, true, true}, Shown{false, true, false}}) {
        Build(initial);
        runtime.Frame(1.0f / 60);
        EXPECT_EQ(Now(), (Shown{true, false, false}));
    }
}

TEST_F(PanelTest, EachTabShowsItsPanelOnlyAndStaysShownWhenChosenAgain) {
    const struct {
        void (PanelController::*chose)();
        Shown expected;
    } cases[] = {
        {&PanelController::ChoseHorse, {true, false, false}},
        {&PanelController::ChoseSpeed, {false, true, false}},
        {&PanelController::ChoseSpear, {false, false, true}},
    };
    for (const auto& c : cases) {
        Build({true, false, false});
        // The controller's first frame selects the horse panel, so a choice made before it would
        // be lost.
        runtime.Frame(1.0f / 60);
        (controller.Get()->*c.chose)();
        EXPECT_EQ(Now(), c.expected);
        (controller.Get()->*c.chose)();
        // Choosing is not a toggle: a second call leaves the same panel shown.
        EXPECT_EQ(Now(), c.expected) << "a tab already shown stays shown";
    }
}

}  // namespace
