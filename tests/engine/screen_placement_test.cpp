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
            o.transform().SetLocalPosition({540, 1480, 0});
            ScreenPlacement& place = o.AddComponent<ScreenPlacement>();
            place.tall = o.transform().LocalPosition();
            place.wide = {-150, 1480, 0};
        }
        s.Find("PopUp")->SetActive(false);
    });
    runtime.screen = {390, 844};
    runtime.LoadSceneNow(0);
    Scene& scene = *runtime.ActiveScene();
    SceneObject& menu = *scene.Find("Menu");
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(menu.transform().LocalPosition().x, 540);

    runtime.screen = {844, 390};
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(menu.transform().LocalPosition().x, -150);
    SceneObject* popUp = nullptr;
    for (auto& o : scene.Objects())
        if (o->name == "PopUp") popUp = o.get();
    ASSERT_NE(popUp, nullptr);
    popUp->SetActive(true);
    EXPECT_EQ(popUp->transform().LocalPosition().x, -150) << "placed as it is shown";

    runtime.screen = {390, 844};
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(menu.transform().LocalPosition().x, 540);
    EXPECT_EQ(popUp->transform().LocalPosition().x, 540);
}

// A column kept at its distance from the left or right edge, whatever the wide screen's width
// (the shorter side is 1080 reference pixels, so a 16:9 screen is 1920 of them across).
TEST(ScreenPlacementTest, KeepsAColumnAtItsDistanceFromAnEdge) {
    Runtime runtime;
    runtime.RegisterScene(0, "T", [](Scene& s) {
        const struct {
            const char* name;
            ScreenPlacement::Side side;
        } columns[] = {{"Left", ScreenPlacement::Side::Left}, {"Right", ScreenPlacement::Side::Right}};
        for (const auto& c : columns) {
            ScreenPlacement& place = s.CreateObject(c.name).AddComponent<ScreenPlacement>();
            place.tall = {540, 700, 0};
            place.wide = {300, 700, 0};
            place.wideSide = c.side;
        }
    });
    const struct {
        int width, height;
        float left, right;  // reference x of each column's centre
    } screens[] = {{1280, 720, 540 - 960 + 300, 540 + 960 - 300}, {844, 390, 540 - 1168.615f + 300, 540 + 1168.615f - 300},
                   {390, 844, 540, 540}};
    runtime.LoadSceneNow(0);
    for (const auto& c : screens) {
        runtime.screen = {c.width, c.height};
        runtime.Frame(1.0f / 60);
        EXPECT_NEAR(runtime.ActiveScene()->Find("Left")->transform().LocalPosition().x, c.left, 0.1f) << c.width;
        EXPECT_NEAR(runtime.ActiveScene()->Find("Right")->transform().LocalPosition().x, c.right, 0.1f) << c.width;
    }
}
