/*
 * Drives a runtime one frame at a time and compares the calls its behaviours receive with the
 * exact order expected. Recorders append "label:moment" entries to the fixture's shared list, so a
 * test can load a small scene, clear what loading logged, act, and read what was added. Other
 * tests follow object references through cloning, destruction and scene loads, where the point is
 * whether a change takes effect inside the call or at the next frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ExecutionOrder.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "support/recorder.h"

using namespace tiltyard;
using test::Recorder;

namespace {
constexpr float kDt = 1.0f / 60;

// Two types with the same behaviour, because execution order is set per type through typeid.
class Early : public Cloneable<Early, Recorder> {};
class Late : public Cloneable<Late, Recorder> {};

struct FrameFixture : ::testing::Test {
    Runtime runtime;
    std::vector<std::string> calls;

    // The label and list are set after the component is added, yet the create call is logged under
    // them: a scene's create and enable calls come once its build function has returned.
    Recorder& Add(SceneObject& o, const char* label) {
        auto& r = o.AddComponent<Recorder>();
        r.label = label;
        r.calls = &calls;
        return r;
    }
    void Load(std::function<void(Scene&)> build) {
        runtime.RegisterScene(0, "Fixture", std::move(build));
        runtime.LoadSceneNow(0);
    }
    // Looked up at each call, so after a load it gives the scene now active. A scene has to be
    // loaded before this is used.
    Scene& S() { return *runtime.ActiveScene(); }
};
}  // namespace

TEST_F(FrameFixture, OneFrameRunsTheMomentsInOrder) {
    Load([this](Scene& s) { Add(s.CreateObject("a"), "a"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"a:create", "a:enable"}));
    calls.clear();
    runtime.draw = [this](Scene&) { calls.push_back("draw"); };
    // 0.02 s is exactly one fixed step, so "fixed" appears once.
    runtime.Frame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:first", "a:fixed", "a:update", "a:late", "draw"}));
}

// Trigger contacts arrive after the physics step that made them and before the frame's updates.
TEST_F(FrameFixture, TriggerEnterAndLeaveComeBetweenTheStepAndTheUpdates) {
    SceneObject* mover = nullptr;
    Load([&](Scene& s) {
        mover = &s.CreateObject("mover");
        mover->transform().SetLocalPosition({5, 0, 0});
        Collider& trigger = mover->AddComponent<Collider>();
        trigger.SetTrigger(true);
        Rigidbody& body = mover->AddComponent<Rigidbody>();
        body.SetKinematic(true);
        Add(*mover, "m");
        s.CreateObject("wall").AddComponent<Collider>();
    });
    // A frame with the two objects 5 apart gets the first-frame call out of the way, so the lists
    // below start from a settled scene without contact.
    runtime.Frame(0.02f);
    calls.clear();
    mover->transform().SetLocalPosition({0, 0, 0});
    runtime.Frame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"m:fixed", "m:enter wall", "m:update", "m:late"}));
    calls.clear();
    mover->transform().SetLocalPosition({5, 0, 0});
    runtime.Frame(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"m:fixed", "m:leave wall", "m:update", "m:late"}));
}

TEST_F(FrameFixture, EnableAndDisableRunInsideTheActivatingCall) {
    SceneObject* child = nullptr;
    Load([&](Scene& s) {
        SceneObject& parent = s.CreateObject("parent");
        child = &s.CreateObject("child", &parent);
        Add(*child, "c");
    });
    calls.clear();
    // Switching the parent reaches the child's recorder before SetActive returns, with no frame in
    // between.
    child->transform().Parent()->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"c:disable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    child->transform().Parent()->SetActive(true);
    EXPECT_EQ(calls.back(), "c:enable");
    child->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(calls.back(), "c:disable");
}

TEST_F(FrameFixture, CloneCreatesInsideTheCallAndStartsLater) {
    SceneObject* tmpl = nullptr;
    Load([&](Scene& s) {
        tmpl = &s.CreateTemplate("rider");
        Add(*tmpl, "t");
        s.CreateObject("child", tmpl);
    });
    EXPECT_TRUE(calls.empty()) << "templates never run";
    runtime.Frame(kDt);
    // The clone is created and enabled before Clone returns; its first-frame call waits for the
    // next frame, which leaves the caller time to set it up.
    SceneObject& clone = S().Clone(*tmpl, {1, 2, 3}, Quat::Identity());
    EXPECT_EQ(calls, (std::vector<std::string>{"t:create", "t:enable"}));
    EXPECT_FALSE(clone.GetComponent<Recorder>()->HasStarted());
    calls.clear();
    runtime.Frame(kDt);
    EXPECT_EQ(calls.front(), "t:first");
    EXPECT_EQ(clone.transform().Position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(clone.transform().Children().size(), 1u);
    EXPECT_EQ(S().FindWithTag("missing"), nullptr);
}

namespace {
class Holder : public Cloneable<Holder, Behaviour> {
public:
    ObjectRef inside;
    ObjectRef outside;
    void Refs(RefVisitor& v) override { VisitRefs(v, inside, outside); }
};
}  // namespace

TEST_F(FrameFixture, CloneRemapsReferencesIntoTheCopy) {
    SceneObject *tmpl = nullptr, *child = nullptr, *other = nullptr;
    Load([&](Scene& s) {
        other = &s.CreateObject("other");
        tmpl = &s.CreateTemplate("t");
        child = &s.CreateObject("part", tmpl);
        auto& h = tmpl->AddComponent<Holder>();
        h.inside = child;
        h.outside = other;
    });
    SceneObject& clone = S().Clone(*tmpl, {}, Quat::Identity());
    Holder* h = clone.GetComponent<Holder>();
    ASSERT_TRUE(h->inside);
    // The copy's inside must be the clone's own part, not the template's; outside lies beyond the
    // template and stays the same object.
    EXPECT_NE(h->inside.Get(), child);
    EXPECT_EQ(h->inside->transform().Parent(), &clone);
    EXPECT_EQ(h->outside.Get(), other);
}

TEST_F(FrameFixture, DestroyedReferencesReadNone) {
    SceneObject* a = nullptr;
    Load([&](Scene& s) { a = &s.CreateObject("a"); s.CreateObject("kid", a); });
    ObjectRef ref(a);
    ObjectRef kid(S().Find("kid"));
    S().Destroy(*a);
    EXPECT_TRUE(ref) << "gone at the end of the frame";
    runtime.Frame(kDt);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kid) << "descendants go too";
    EXPECT_EQ(S().Find("kid"), nullptr);
}

TEST_F(FrameFixture, ExecutionOrderDecidesAcrossClasses) {
    // The scene below makes l before e, so the order numbers, lowest first, must win over creation
    // order.
    SetExecutionOrder(typeid(Early), -10);
    SetExecutionOrder(typeid(Late), 10);
    Load([&](Scene& s) {
        auto& l = s.CreateObject("l").AddComponent<Late>();
        l.label = "late";
        l.calls = &calls;
        auto& e = s.CreateObject("e").AddComponent<Early>();
        e.label = "early";
        e.calls = &calls;
    });
    // The order table does not belong to this runtime, so it is emptied for later tests. Early
    // still runs first in the next frame, so the order was settled during the load.
    ClearExecutionOrder();
    EXPECT_EQ(calls[0], "early:create");
    calls.clear();
    runtime.Frame(kDt);
    EXPECT_EQ(calls[0], "early:first");
    EXPECT_EQ(calls[1], "late:first");
}

TEST_F(FrameFixture, SceneLoadReplacesEveryObjectAtTheNextFrame) {
    runtime.RegisterScene(0, "One", [this](Scene& s) { Add(s.CreateObject("one"), "one"); });
    runtime.RegisterScene(1, "Two", [](Scene& s) { s.CreateObject("two"); });
    runtime.LoadSceneNow(0);
    ObjectRef one(runtime.ActiveScene()->Find("one"));
    EXPECT_TRUE(runtime.LoadScene("Two"));
    EXPECT_TRUE(one) << "the load waits for the next frame";
    runtime.Frame(kDt);
    EXPECT_FALSE(one);
    EXPECT_EQ(runtime.ActiveScene()->Name(), "Two");
    EXPECT_NE(runtime.ActiveScene()->Find("two"), nullptr);
    // Neither 7 nor "Nowhere" was registered, so the request is refused at once by its return
    // value rather than at the next frame.
    EXPECT_FALSE(runtime.LoadScene(7));
    EXPECT_FALSE(runtime.LoadScene("Nowhere"));
    runtime.RegisterScene(5, "Empty", nullptr);
    EXPECT_FALSE(runtime.LoadScene(5)) << "an empty registry entry is an error, not a crash";
}

TEST_F(FrameFixture, FixedStepsRunAtFiftyPerSecond) {
    int steps = 0;
    struct Counter : Cloneable<Counter, Behaviour> {
        int* n = nullptr;
        float seen = 0;
        void FixedUpdate() override {
            ++*n;
            // FrameDelta gives the step length while a fixed step runs and the frame's length
            // outside it: 0.02 here, 1/60 after the loop.
            seen = FrameDelta();
        }
    };
    Counter* c = nullptr;
    Load([&](Scene& s) {
        c = &s.CreateObject("c").AddComponent<Counter>();
        c->n = &steps;
    });
    // 60 frames of 1/60 s make one second, hence 50 steps of 0.02 s: some frames run no fixed
    // step.
    for (int i = 0; i < 60; ++i) runtime.Frame(kDt);
    EXPECT_EQ(steps, 50);
    EXPECT_FLOAT_EQ(c->seen, 0.02f);
    EXPECT_FLOAT_EQ(FrameDelta(), kDt);
}

namespace {
struct OnlyUpdates : Cloneable<OnlyUpdates, Behaviour> {
    void Update() override {}
};
struct Steps : Cloneable<Steps, Behaviour> {
    void FixedUpdate() override {}
};
struct Hooked : Cloneable<Hooked, Recorder> {
    std::function<void()> onUpdate;
    // Logs before running the hook, so an update's own entry precedes whatever its switches add.
    void Update() override {
        Recorder::Update();
        if (onUpdate) onUpdate();
    }
};
}  // namespace

TEST(FramePhases, AClassIsVisitedOnlyInThePhasesItHasCallsFor) {
    EXPECT_EQ(Behaviour::PhasesOf<OnlyUpdates>(), Behaviour::kUpdate);
    EXPECT_EQ(Behaviour::PhasesOf<Steps>(), Behaviour::kFixedUpdate);
    EXPECT_EQ(Behaviour::PhasesOf<Recorder>(), Behaviour::kAllPhases);
    EXPECT_EQ(Behaviour::PhasesOf<Hooked>(), Behaviour::kAllPhases) << "what a base class declares counts";
}

// Switches made by a call during a pass: what is switched off later in the order is passed
// over, what is switched on later runs, nothing runs twice, and what is made runs from the next.
TEST_F(FrameFixture, APassFollowsSwitchesMadeDuringIt) {
    std::vector<Hooked*> h;
    Load([&](Scene& s) {
        for (const char* label : {"a", "b", "c", "d"}) {
            auto& r = s.CreateObject(label).AddComponent<Hooked>();
            r.label = label;
            r.calls = &calls;
            h.push_back(&r);
        }
    });
    runtime.Frame(kDt);
    h[3]->SetEnabled(false);
    // The pass in order: a switches itself off and on and must not run again, b goes off and on
    // before its turn yet runs once, c is switched off before its turn, and d is switched on in
    // time for its own.
    h[0]->onUpdate = [&] {
        h[0]->SetEnabled(false);
        h[0]->SetEnabled(true);
        h[2]->SetEnabled(false);
        h[3]->SetEnabled(true);
        h[1]->SetEnabled(false);
        h[1]->SetEnabled(true);
    };
    // A clone of a carries a's label, so running it in this same pass would show as a second
    // "a:update".
    h[1]->onUpdate = [&] { S().Clone(h[0]->Object(), {}, Quat::Identity()); };
    calls.clear();
    runtime.Frame(kDt);
    std::vector<std::string> updates;
    for (const auto& c : calls)
        if (c.ends_with(":update")) updates.push_back(c);
    EXPECT_EQ(updates, (std::vector<std::string>{"a:update", "b:update", "d:update"}));
}
