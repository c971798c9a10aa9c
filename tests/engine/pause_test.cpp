// The pause: the frame loop goes on for input, the pause panel and drawing, while game time and
// everything that runs on it stand still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "support/recorder.h"

using namespace tiltyard;
using test::Recorder;

namespace {
// One displayed frame, in seconds.
constexpr float kDt = 1.0f / 60;

// Counts its frames and the steps of a routine that waits a tenth of a second each time.
class Ticker : public Cloneable<Ticker, Behaviour> {
public:
    int updates = 0, fixedSteps = 0, routineSteps = 0;
    void BeforeFirstFrame() override { StartRoutine(Tick()); }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedSteps; }
    Routine Tick() {
        // The loop never ends by itself. Each pass suspends for 0.1 s of game time, so
        // routineSteps tells how much of that time the routine has seen.
        for (;;) {
            co_await WaitForSeconds(0.1f);
            ++routineSteps;
        }
    }
};

// A scene with a ticking object, a scene button and a pause panel with its own button. The
// counters live in the fixture and so outlast a reload of the scene.
struct PauseFixture : ::testing::Test {
    Runtime runtime;
    Ticker* ticker = nullptr;
    SceneObject* panel = nullptr;
    int panelClicks = 0, sceneClicks = 0, draws = 0;

    PauseFixture() {
        runtime.screen = {1080, 1920};
        runtime.draw = [this](Scene&) { ++draws; };
        // This setup runs again on every load of scene 0, which points ticker and panel at the new
        // scene's objects. Without that they would still refer to the old scene after a reload.
        runtime.RegisterScene(0, "Fixture", [this](Scene& s) {
            ticker = &s.CreateObject("ticker").AddComponent<Ticker>();
            // Two buttons in the same place: one of the scene, one on the pause panel.
            s.CreateObject("SceneButton").AddComponent<Button>().onClick = [this] { ++sceneClicks; };
            panel = &s.CreateObject("Panel");
            s.CreateObject("PanelButton", panel).AddComponent<Button>().onClick = [this] { ++panelClicks; };
            // The panel starts hidden, and the tests rely on the pause to show it and on the
            // resume to hide it again.
            panel->SetActive(false);
            s.SetPausePanel(*panel);
        });
        runtime.LoadSceneNow(0);
        // The second argument lets Find return the panel's button although its parent is inactive.
        // Both buttons go to (540, 960), the middle of the 1080 by 1920 screen, where Tap presses.
        for (SceneObject* o : {runtime.ActiveScene()->Find("SceneButton"), runtime.ActiveScene()->Find("PanelButton", true)})
            o->transform().SetLocalPosition({540, 960, 0});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kDt);
    }
    // Press and release are queued for separate frames, so one Tap runs two frames. A pause
    // requested just before it is in force by the time the press is handled.
    void Tap() {
        Input().QueuePointer(0, 540, 960);
        runtime.Frame(kDt);
        Input().QueuePointer(2, 540, 960);
        runtime.Frame(kDt);
    }
};
}  // namespace

TEST_F(PauseFixture, GameTimeAndEverythingOnItStandStillWhileTheFramesGoOn) {
    Frames(33);  // 0.55 s: halfway between two of the routine's steps
    // Taken before the pause so that the checks below can ask for exact equality: a stopped clock
    // must not drift even by a rounding error.
    const double time = Time().time;
    const int updates = ticker->updates, fixed = ticker->fixedSteps, steps = ticker->routineSteps;

    runtime.SetPaused(true);
    EXPECT_FALSE(runtime.Paused()) << "the change waits for the next frame";
    const int drawsBefore = draws;
    // With time running, 120 frames would be 2 s: 120 more updates and about 20 more routine
    // steps.
    Frames(120);
    EXPECT_TRUE(runtime.Paused());
    EXPECT_EQ(Time().time, time);
    EXPECT_EQ(FrameDelta(), 0.0f);
    EXPECT_EQ(ticker->updates, updates);
    EXPECT_EQ(ticker->fixedSteps, fixed);
    EXPECT_EQ(ticker->routineSteps, steps) << "a wait of game seconds does not run out in a pause";
    EXPECT_EQ(draws, drawsBefore + 120) << "the paused scene is still drawn";
    EXPECT_TRUE(panel->activeSelf());

    // Play goes on where it stood: one frame's worth of time, not the two seconds of the pause.
    runtime.SetPaused(false);
    // This one frame both lifts the pause and plays, so time moves by kDt and Update runs once.
    runtime.Frame(kDt);
    EXPECT_FALSE(runtime.Paused());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_NEAR(Time().time, time + kDt, 1e-9);
    EXPECT_EQ(ticker->updates, updates + 1);
    EXPECT_EQ(ticker->routineSteps, steps) << "its next step is still a twentieth of a second away";
}

TEST_F(PauseFixture, EscapeOrAPadsStartTogglesThePauseFromTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(bool down)> press;
    };
    const Case cases[] = {
        {"Escape", [](bool down) { Input().QueueKey(Key::Escape, down); }},
        {"Start",
         [](bool down) {
             GamepadState pad;
             pad.connected = true;
             pad.buttons[static_cast<int>(PadButton::Start)] = down;
             Input().SetGamepad(pad);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(runtime.Paused());
        // The press is seen in one frame and the pause changes at the start of the next, so each
        // toggle takes two frames. The second toggle leaves the game running, as the assertion at
        // the top of the loop needs for the next case.
        c.press(true);
        runtime.Frame(kDt);
        EXPECT_FALSE(runtime.Paused()) << "the frame that saw the press still plays";
        c.press(false);
        runtime.Frame(kDt);
        EXPECT_TRUE(runtime.Paused());
        Frames(3);
        EXPECT_TRUE(runtime.Paused()) << "holding nothing keeps the pause";
        c.press(true);
        runtime.Frame(kDt);
        c.press(false);
        runtime.Frame(kDt);
        EXPECT_FALSE(runtime.Paused());
    }
}

TEST_F(PauseFixture, WhilePausedOnlyThePanelTakesThePointer) {
    Tap();
    EXPECT_EQ(sceneClicks, 1);
    EXPECT_EQ(panelClicks, 0) << "the hidden panel takes nothing";

    runtime.SetPaused(true);
    // Both buttons lie under the pointer, so the unchanged sceneClicks shows that the tap is
    // withheld from the scene and not merely shared with the panel.
    Tap();
    EXPECT_EQ(sceneClicks, 1) << "the scene under the panel takes nothing";
    EXPECT_EQ(panelClicks, 1);
}

TEST_F(PauseFixture, ASceneLoadEndsThePause) {
    runtime.SetPaused(true);
    Frames(2);
    ASSERT_TRUE(runtime.Paused());
    runtime.LoadScene(0);
    // LoadScene takes effect in this frame. The setup has replaced ticker by a new object whose
    // count began at 0, so 1 means exactly one played frame.
    runtime.Frame(kDt);
    EXPECT_FALSE(runtime.Paused());
    EXPECT_EQ(ticker->updates, 1) << "the new scene plays its first frame";
}
