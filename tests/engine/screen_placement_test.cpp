#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/ui/ScreenPlacement.h"

using namespace tiltyard;

// A widget with a wide place moves there while the screen is wider than tall and back when it
// turns upright; one shown while the screen is wide is placed before it is first drawn.
TEST(ScreenPlacementTest, FollowsTheScreenAsItTurns) {
    Runtime runtime;
    runtime.RegisterScene(0, "T", [](Scene& s) {
        for (const char* name : {"Menu", "PopUp"}) {
            SceneObject& o = s.CreateObject(name);
            o.transform().localPosition = {540, 1480, 0};
            ScreenPlacement& place = o.AddComponent<ScreenPlacement>();
            place.tall = o.transform().localPosition;
            place.wide = {-150, 1480, 0};
        }
        s.Find("PopUp")->SetActive(false);
    });
    runtime.screen = {390, 844};
    runtime.LoadSceneNow(0);
    Scene& scene = *runtime.ActiveScene();
    SceneObject& menu = *scene.Find("Menu");
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(menu.transform().localPosition.x, 540);

    runtime.screen = {844, 390};
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(menu.transform().localPosition.x, -150);
    SceneObject* popUp = nullptr;
    for (auto& o : scene.Objects())
        if (o->name == "PopUp") popUp = o.get();
    ASSERT_NE(popUp, nullptr);
    popUp->SetActive(true);
    EXPECT_EQ(popUp->transform().localPosition.x, -150) << "placed as it is shown";

    runtime.screen = {390, 844};
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(menu.transform().localPosition.x, 540);
    EXPECT_EQ(popUp->transform().localPosition.x, 540);
}
