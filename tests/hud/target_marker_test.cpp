/*
 * Checks the target marker's TargetRotation, which shows or hides the sprite, logs when it appears
 * and turns the marker with the camera. MarkerScene builds a camera and a marker, and each Step
 * gives the component one physics step to act on showTarget or a new camera rotation.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/graphics/Camera.h"
#include "hud/TargetRotation.h"

using namespace tiltyard;

namespace {
struct MarkerScene {
    Runtime runtime;
    SceneObject *marker = nullptr, *camera = nullptr;

    explicit MarkerScene(bool showAtStart) {
        // The log is shared by the whole process, so old lines must go before Starts can count
        // this scene's own.
        Log().Clear();
        runtime.RegisterScene(0, "T", [this, showAtStart](Scene& s) {
            camera = &s.CreateObject("Camera");
            camera->transform().SetLocalRotation(Quat::Euler(40, 10, 0));
            camera->AddComponent<Camera>();
            marker = &s.CreateObject("Target");
            marker->AddComponent<Sprite>();
            marker->AddComponent<TargetRotation>().showTarget = showAtStart;
        });
        runtime.LoadSceneNow(0);
    }
    // One frame holding exactly one physics step.
    void Step() { runtime.Frame(TimeState::kFixedStep); }
    TargetRotation& target() { return *marker->GetComponent<TargetRotation>(); }
    bool Shown() const { return marker->GetComponent<Sprite>()->enabled(); }
    // Counts lines equal to the text, so a line that merely contains it does not count.
    static long Starts() { return std::count(Log().Lines().begin(), Log().Lines().end(), "Rotation start"); }
};
}  // namespace

TEST(TargetMarker, ShownFromTheStartLogsOnceAtTheFirstStep) {
    MarkerScene m(true);
    m.Step();
    EXPECT_TRUE(m.Shown());
    m.Step();
    EXPECT_EQ(MarkerScene::Starts(), 1);
}

TEST(TargetMarker, StartsHiddenAndLogsOncePerShow) {
    MarkerScene m(false);
    m.Step();
    EXPECT_FALSE(m.Shown());
    // From hidden, the marker goes to shown, hidden and shown again. That makes two appearances,
    // and so two log lines.
    for (bool show : {true, false, true}) {
        m.target().showTarget = show;
        m.Step();
        EXPECT_EQ(m.Shown(), show);
    }
    EXPECT_EQ(MarkerScene::Starts(), 2);
}

// The sprite stays hidden throughout, so the marker must follow the camera even while it cannot be
// seen. It then already faces the right way when shown.
TEST(TargetMarker, TurnsWithTheCameraShownOrNot) {
    MarkerScene m(false);
    for (Quat turn : {Quat::Euler(10, 80, 0), Quat::Euler(-30, 200, 5)}) {
        m.camera->transform().SetRotation(turn);
        m.Step();
        EXPECT_LT(RotationAngle(m.marker->transform().Rotation(), turn), 0.01f);
    }
}
