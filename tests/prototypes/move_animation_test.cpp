/*
 * Checks that a moved object's pace reaches an animator as the float Speed_f. The driver sits on a
 * separate object and is given both the animator and the object to watch while the scene is built.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "prototypes/MoveAnimation.h"

using namespace tiltyard;

TEST(MoveAnimation, ThePaceIsTheDistanceOfTheFrameOverItsTime) {
    Runtime runtime;
    SceneObject* mount = nullptr;
    Animator* animator = nullptr;
    runtime.RegisterScene(0, "T", [&](Scene& s) {
        mount = &s.CreateObject("Mount");
        animator = &mount->AddComponent<Animator>();
        MoveAnimation& pace = s.CreateObject("Driver").AddComponent<MoveAnimation>();
        pace.animator = animator;
        pace.moved = mount;
    });
    runtime.LoadSceneNow(0);
    runtime.Frame(0.1f);
    EXPECT_EQ(animator->GetFloat("Speed_f"), 0) << "standing still";
    // The move is a 3-4-5 triangle: 0.5 units in 0.1 s makes a pace of 5.
    mount->transform().SetPosition({0.3f, 0, 0.4f});
    runtime.Frame(0.1f);
    EXPECT_NEAR(animator->GetFloat("Speed_f"), 5, 1e-4f);
    Time().timeScale = 0;
    // The object jumps 4.5 units while no game time passes, so there is no time to divide by.
    mount->transform().SetPosition({3, 0, 4});
    runtime.Frame(0.1f);
    EXPECT_NEAR(animator->GetFloat("Speed_f"), 5, 1e-4f) << "a paused frame keeps the last pace";
}
