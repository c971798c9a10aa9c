/*
 * Feeds frames of chosen lengths to a frame rate counter and reads the text it writes to a label
 * on the same object. Two clocks matter here: the averaging window is measured in game time, which
 * timeScale stretches or stops, while the rates come from the real frame lengths.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/TextLabel.h"
#include "prototypes/FPS.h"

using namespace tiltyard;

namespace {
struct Counter {
    Runtime runtime;
    FPS* fps = nullptr;
    TextLabel* label = nullptr;
    Counter() {
        runtime.RegisterScene(0, "T", [this](Scene& s) {
            SceneObject& o = s.CreateObject("FPS");
            label = &o.AddComponent<TextLabel>();
            fps = &o.AddComponent<FPS>();
        });
        runtime.LoadSceneNow(0);
    }
};
}  // namespace

TEST(FPS, AveragesWindowsOfAThirdOfASecond) {
    struct Case {
        float frame;
        const char* shows;
    };
    // A frame of 0.021 s is 47.6 frames a second, yet the label must read 47, so the fraction is
    // dropped and not rounded up.
    for (const Case& c : {Case{1.0f / 60, "60"}, Case{0.021f, "47"}, Case{1.0f / 30, "30"}}) {
        SCOPED_TRACE(c.shows);
        Counter counter;
        int frames = 0;
        while (counter.label->text.empty() && frames < 100) {
            counter.runtime.Frame(c.frame);
            ++frames;
        }
        EXPECT_EQ(counter.label->text, c.shows);
        EXPECT_NEAR(frames * c.frame, 0.3f, c.frame) << "the first window ends at 0.3 s of game time";
    }
}

TEST(FPS, AveragesEndingInAHalfRoundToEven) {
    struct Case {
        int first, second;
        const char* shows;
    };
    for (const Case& c : {Case{42, 43, "42"}, Case{43, 44, "44"}}) {
        Counter counter;
        // Game time runs fast so that the window closes on the second frame.
        Time().timeScale = 7;
        counter.runtime.Frame(1.0f / static_cast<float>(c.first));
        EXPECT_TRUE(counter.label->text.empty());
        counter.runtime.Frame(1.0f / static_cast<float>(c.second));
        EXPECT_EQ(counter.label->text, c.shows);
    }
}

TEST(FPS, FrozenTimeKeepsTheLabelAndCountsTheFrames) {
    Counter counter;
    for (int i = 0; i < 18; ++i) counter.runtime.Frame(1.0f / 60);
    ASSERT_EQ(counter.label->text, "60");
    Time().timeScale = 0;
    // These frames last 1.5 s of real time, enough for several windows if real time were counted.
    for (int i = 0; i < 30; ++i) counter.runtime.Frame(1.0f / 20);
    EXPECT_EQ(counter.label->text, "60") << "no game time passes";
    Time().timeScale = 1;
    for (int i = 0; i < 6; ++i) counter.runtime.Frame(1.0f / 20);
    EXPECT_EQ(counter.label->text, "20") << "the frozen frames count in the next average";
}

TEST(FPS, AZeroLengthFrameCountsWithTheLastRate) {
    Counter counter;
    counter.runtime.Frame(1.0f / 50);
    // A frame of length zero has no rate of its own, so the previous 50 must stand in for it.
    counter.runtime.Frame(0);
    EXPECT_EQ(counter.fps->Current(), 50);
    for (int i = 0; i < 20 && counter.label->text.empty(); ++i) counter.runtime.Frame(1.0f / 50);
    EXPECT_EQ(counter.label->text, "50");
}
