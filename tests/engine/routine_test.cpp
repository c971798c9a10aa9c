/*
 * Checks when routines run, when their waits end and what stops them, by letting a behaviour write
 * the frame number into a log. The fixture loads a one-object scene and plays frame 1, so a
 * routine started by a test begins in that frame. Tests then advance whole frames of a sixtieth of
 * a second and look for entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Time.h"

using namespace tiltyard;

namespace {
constexpr float kDt = 1.0f / 60;

class Timed : public Cloneable<Timed, Behaviour> {
public:
    std::vector<std::string> log;

    // The name is taken by value, so the coroutine keeps its own copy across the wait; a reference
    // to the caller's temporary would dangle by then.
    Routine Wait(float seconds, std::string name) {
        log.push_back(name + ":start@" + std::to_string(Time().frameCount));
        co_await WaitForSeconds(seconds);
        log.push_back(name + ":resume@" + std::to_string(Time().frameCount));
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        log.push_back("eof@" + std::to_string(Time().frameCount));
    }
    Routine Ticks() {
        for (;;) {
            co_await WaitForNextFrame();
            log.push_back("tick@" + std::to_string(Time().frameCount));
        }
    }
    // Takes a pointer because the handle exists only once StartRoutine has returned, after the
    // first part has already run. The wait before the stop gives the caller time to store it.
    Routine StopsItself(RoutineHandle* self) {
        co_await WaitForNextFrame();
        StopRoutine(*self);
        log.push_back("after-self-stop");
        co_await WaitForNextFrame();
        log.push_back("never");
    }
};

struct RoutineFixture : ::testing::Test {
    Runtime runtime;
    Timed* t = nullptr;
    RoutineFixture() {
        runtime.RegisterScene(0, "R", [this](Scene& s) { t = &s.CreateObject("t").AddComponent<Timed>(); });
        runtime.LoadSceneNow(0);
        runtime.Frame(kDt);  // frame 1
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kDt);
    }
    bool Has(const std::string& entry) const {
        return std::find(t->log.begin(), t->log.end(), entry) != t->log.end();
    }
};
}  // namespace

TEST_F(RoutineFixture, FirstStepRunsInsideTheStartCall) {
    t->StartRoutine(t->Wait(1, "a"));
    EXPECT_EQ(t->log, (std::vector<std::string>{"a:start@1"}));
}

TEST_F(RoutineFixture, WaitResumesInTheFirstFrameAfterItsSeconds) {
    t->StartRoutine(t->Wait(1.5f, "a"));  // started at frame 1
    Frames(89);
    // Frame 1 plus 89 is frame 90, one short of the 90 frames that 1.5 s takes.
    EXPECT_FALSE(Has("a:resume@90"));
    Frames(1);
    EXPECT_TRUE(Has("a:resume@91")) << "1.5 s = 90 frames after frame 1, despite float sums falling short";
}

TEST_F(RoutineFixture, EndOfFrameResumesAfterDrawingTheSameFrame) {
    bool drawn = false;
    runtime.draw = [&](Scene&) { drawn = true; };
    struct Starter : Cloneable<Starter, Behaviour> {
        Timed* t = nullptr;
        void Update() override {
            // Runs once, since the pointer is cleared afterwards. The expected eof@2 carries the
            // frame of this very Update, not the next.
            if (t) t->StartRoutine(t->EndOfFrame());
            t = nullptr;
        }
    };
    auto& starter = runtime.ActiveScene()->CreateObject("s").AddComponent<Starter>();
    starter.t = t;
    Frames(1);  // Starter's first frame
    Frames(1);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(Has("eof@2"));
}

TEST_F(RoutineFixture, StopByHandleAndStopAll) {
    RoutineHandle a = t->StartRoutine(t->Wait(0.1f, "a"));
    t->StartRoutine(t->Wait(0.1f, "b"));
    t->StartRoutine(t->Wait(0.1f, "c"));
    EXPECT_EQ(runtime.ActiveScene()->Routines().PendingCount(), 3u) << "several pending on one behaviour";
    t->StopRoutine(a);
    Frames(10);
    // 0.1 s is 6 frames, so an unstopped routine would resume in frame 7. The other two do, which
    // makes the count below 2.
    EXPECT_FALSE(Has("a:resume@7"));
    EXPECT_EQ(std::count_if(t->log.begin(), t->log.end(), [](auto& s) { return s.find("resume") != std::string::npos; }), 2);
    t->StartRoutine(t->Ticks());
    t->StartRoutine(t->Ticks());
    Frames(1);
    t->StopAllRoutines();
    const auto before = t->log.size();
    Frames(3);
    EXPECT_EQ(t->log.size(), before);
    EXPECT_FALSE(t->IsRunning(a));
}

TEST_F(RoutineFixture, ARoutineMayStopItself) {
    RoutineHandle h;
    h = t->StartRoutine(t->StopsItself(&h));
    Frames(3);
    // Stopping does not cut the running code short: it carries on to its next wait and is never
    // resumed from there.
    EXPECT_TRUE(Has("after-self-stop"));
    EXPECT_FALSE(Has("never"));
}

TEST_F(RoutineFixture, DeactivatingOrDestroyingTheObjectStopsRoutines) {
    t->StartRoutine(t->Ticks());
    Frames(1);
    // Off and on again with no frame between is enough to end the routine, and reactivating does
    // not bring it back.
    t->Object().SetActive(false);
    t->Object().SetActive(true);
    const auto before = t->log.size();
    Frames(2);
    EXPECT_EQ(t->log.size(), before);
    t->StartRoutine(t->Ticks());
    runtime.ActiveScene()->Destroy(t->Object());
    Frames(2);
    EXPECT_EQ(runtime.ActiveScene()->Routines().PendingCount(), 0u);
}
