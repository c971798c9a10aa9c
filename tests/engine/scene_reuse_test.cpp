/*
 * Plays one scripted scene with reuse of a template's clones switched off and on, and compares the
 * text that comes out entry by entry. The fixture builds the scene and its "rider" template while
 * its constructor loads scene 0, so the tests can use the template at once. Recorders on the
 * objects append to one shared list, and a text picture of the scene is taken between frames. The
 * other tests use the same fixture to check object identity, stale handles, physics memory, clones
 * that cannot be renewed, cloning within cloning and the refusal of plain objects. Destroyed
 * objects go when a frame runs, so a frame comes between destroying a clone and expecting its
 * renewal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"
#include "support/log_lines.h"
#include "support/recorder.h"

using namespace tiltyard;
using test::Recorder;

namespace {
constexpr float kDt = 1.0f / 60;

// Carries one reference to an object within its template and one to an object outside it, because
// a copy has to treat the two differently. The plain count shows whether a changed field is set
// back on renewal.
class Holder : public Cloneable<Holder, Behaviour> {
public:
    ObjectRef inside;
    ObjectRef outside;
    int count = 0;
    // Both references have to be visited here for a copy to be able to redirect them.
    void Refs(RefVisitor& v) override { VisitRefs(v, inside, outside); }
};

// One scene played twice, with the template's clones kept for reuse and without: everything a
// behaviour or a report can see must come out the same.
struct ReuseFixture {
    Runtime runtime;
    std::vector<std::string> calls;
    SceneObject* tmpl = nullptr;
    // Picture() subtracts this serial, so two runs whose serials start at different numbers still
    // give equal text.
    std::uint32_t firstSerial = 0;

    explicit ReuseFixture(bool reuse, int spares = 1) {
        // The scene builder keeps a pointer to this fixture, so the fixture must stay where it was
        // constructed as long as the scene may be loaded.
        runtime.RegisterScene(0, "Reuse", [this, reuse, spares](Scene& s) {
            // Comes first because its serial is the base for the printed ones; it is also the
            // reference target outside the template.
            firstSerial = s.CreateObject("other").Id().serial;
            SceneObject& zone = s.CreateObject("zone");
            Add(zone, "zone");
            zone.AddComponent<Collider>().size = {4, 4, 4};
            zone.GetComponent<Collider>()->SetTrigger(true);
            SceneObject& early = s.CreateObject("early");
            early.AddComponent<Collider>().SetTrigger(true);

            tmpl = &s.CreateTemplate("rider");
            tmpl->tag = "Rider";
            Add(*tmpl, "root");
            Rigidbody& rootBody = tmpl->AddComponent<Rigidbody>();
            SceneObject& hit = s.CreateObject("hit", tmpl);
            Add(hit, "hit");
            hit.AddComponent<Collider>().SetTrigger(true);
            SceneObject& part = s.CreateObject("part", tmpl);
            part.transform().SetLocalPosition({0, 1, 0});
            // A limb held to the falling root by a joint, so the physics of a renewal shows.
            part.AddComponent<Rigidbody>();
            // Set to the template's own root body, so in a clone the joint has to end up on the
            // body of that clone.
            part.AddComponent<Joint>().connectedBody = &rootBody;
            part.GetComponent<Joint>()->anchor = {0, 0.5f, 0};
            auto& h = part.AddComponent<Holder>();
            h.inside = &hit;
            h.outside = s.Find("other", true);
            // A grandchild of the root with a layer of its own, so that copying is tested below
            // the first level. The template now has four objects: rider, hit, part and tip.
            s.CreateObject("tip", &part).layer = 3;
            // Comes after the template is complete: a component added later means that copies made
            // before no longer fit it.
            if (reuse) s.ReuseClonesOf(*tmpl, spares);
        });
        runtime.LoadSceneNow(0);
    }
    // Every recorder added here writes to the same list, so the order of calls between objects is
    // compared too, not just the calls of each one.
    Recorder& Add(SceneObject& o, const char* label) {
        auto& r = o.AddComponent<Recorder>();
        r.label = label;
        r.calls = &calls;
        return r;
    }
    Scene& S() { return *runtime.ActiveScene(); }
    SceneObject& Clone() { return S().Clone(*tmpl, {0, 0, 0}, Quat::Identity()); }
    void Frame() {
        // The marker splits the calls by frame; a callback that comes one frame late then shows as
        // a difference even when the order of the callbacks is the same.
        calls.push_back("frame");
        runtime.Frame(kDt);
    }
    // Looks at direct children only and skips handles that no longer resolve. Null means the part
    // is gone or has been detached.
    SceneObject* Part(SceneObject& root) {
        for (ObjectId child : root.transform().Children())
            if (SceneObject* o = SceneObject::Resolve(child); o && o->name == "part") return o;
        return nullptr;
    }

    // The scene's objects in list order with what can be seen of them: handles as serials
    // counted from the scene's first object, references as list positions.
    std::string Picture() {
        const auto& objects = S().Objects();
        // Turns a pointer into an index, since addresses differ between runs. Null, or an object
        // no longer in the list, gives "none". Template objects are left out of the printed lines
        // but still count in these positions.
        auto position = [&objects](const SceneObject* o) {
            for (std::size_t i = 0; i < objects.size(); ++i)
                if (objects[i].get() == o) return std::to_string(i);
            return std::string("none");
        };
        std::ostringstream out;
        for (const auto& o : objects) {
            if (o->IsTemplate()) continue;
            const Transform& t = o->transform();
            out << o->name << " #" << (o->Id().serial - firstSerial) << " tag=" << o->tag << " layer=" << o->layer
                << " active=" << o->activeSelf() << o->activeInHierarchy() << " at=" << t.LocalPosition().x << ","
                << t.LocalPosition().y << "," << t.LocalPosition().z << " world=" << t.Position().x << "," << t.Position().y << ","
                << t.Position().z << " scale=" << t.LocalScale().x << " parent=" << position(t.Parent())
                << " children=" << t.Children().size();
            for (const auto& c : o->Components()) {
                // The casts are independent, so one component may print several items: a Holder,
                // being a Behaviour, prints its references and its started flag.
                out << " [" << c->IsActiveAndEnabled();
                if (auto* r = dynamic_cast<Recorder*>(c.get())) out << " recorder " << r->label;
                if (auto* h = dynamic_cast<Holder*>(c.get()))
                    out << " holder " << position(h->inside.Get()) << " " << position(h->outside.Get()) << " " << h->count;
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) out << " started=" << b->HasStarted();
                if (auto* col = dynamic_cast<Collider*>(c.get())) out << " trigger=" << col->isTrigger();
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) out << " kinematic=" << rb->isKinematic();
                out << "]";
            }
            out << "\n";
        }
        return out.str();
    }

    // A clone lives, is knocked about (a part taken off, fields changed), goes at the end of a
    // frame in which the next clone comes; that one goes whole and the third takes its place
    // beside a collider made in the same frame.
    std::vector<std::string> Play() {
        // Six pictures are taken, so entries 0 to 5 of the result are pictures and the recorded
        // calls follow from entry 6.
        std::vector<std::string> pictures;
        auto snap = [&] { pictures.push_back(Picture()); };
        Frame();
        SceneObject& a = Clone();
        // Taken before the next frame runs, so the state of a clone straight after Clone() is
        // compared as well, its started flags included.
        snap();
        Frame();
        Frame();
        SceneObject* part = Part(a);
        // Detaching takes the part and its tip out of the clone. Destroying the root no longer
        // reaches them, which is why the part is destroyed separately below.
        part->transform().SetParent(nullptr);
        part->GetComponent<Holder>()->count = 7;
        part->GetComponent<Holder>()->inside = nullptr;
        a.GetComponent<Recorder>()->label = "changed";
        a.GetComponent<Rigidbody>()->SetKinematic(true);
        a.transform().SetLocalScale({2, 2, 2});
        snap();
        Frame();
        S().Destroy(a);
        S().Destroy(*part);
        // The first clone is still waiting for the end of the frame here, so this one cannot take
        // over its objects.
        SceneObject& b = Clone();
        snap();
        Frame();
        snap();
        Frame();
        S().Destroy(b);
        // Lets the second clone go completely before the third is asked for, so its objects can be
        // taken up again.
        Frame();
        SceneObject& late = S().CreateObject("late");
        Add(late, "late");
        late.AddComponent<Rigidbody>().SetKinematic(true);
        late.AddComponent<Collider>().SetTrigger(true);
        SceneObject& c = Clone();
        snap();
        Frame();
        c.transform().SetPosition({1, 0, 0});
        Frame();
        Frame();
        snap();
        // Pictures and calls share one list so that a single loop can compare both.
        pictures.insert(pictures.end(), calls.begin(), calls.end());
        return pictures;
    }
};
}  // namespace

TEST(SceneReuse, ARenewedCloneIsAFreshCloneInEveryRespect) {
    const std::vector<std::string> fresh = ReuseFixture(false).Play();
    const std::vector<std::string> renewed = ReuseFixture(true).Play();
    // Has to hold before the loop, which indexes both lists by the length of the fresh one.
    ASSERT_EQ(renewed.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(renewed[i], fresh[i]) << "entry " << i;
    // The third clone's hit volume meets the zone after the collider made just before it.
    const auto late = std::find(fresh.begin(), fresh.end(), "zone:enter late");
    ASSERT_NE(late, fresh.end());
    // Searching from the late object's entry onwards passes over the entries that earlier clones
    // caused, and so checks the order of the two as well.
    EXPECT_NE(std::find(late, fresh.end(), "zone:enter hit"), fresh.end());
}

TEST(SceneReuse, TheRenewedCloneLivesInTheMemoryOfTheOneThatWentAndOldHandlesReadNone) {
    // With no spares made beforehand, the second clone can be a renewal only of the first.
    ReuseFixture f(true, 0);
    f.Frame();
    SceneObject& first = f.Clone();
    ObjectRef oldRoot(&first);
    Ref<Recorder> oldRecorder(first.GetComponent<Recorder>());
    ObjectRef oldPart(f.Part(first));
    f.Frame();
    f.S().Destroy(first);
    f.Frame();
    EXPECT_FALSE(oldRoot);
    EXPECT_EQ(f.S().FindWithTag("Rider"), nullptr) << "what is kept is out of every look-up";
    EXPECT_EQ(f.S().Find("part", true), nullptr);

    const std::size_t made = f.S().ObjectsMade();
    SceneObject& second = f.Clone();
    EXPECT_EQ(&second, &first) << "the same object, renewed";
    EXPECT_EQ(f.S().ObjectsMade(), made) << "a renewal makes no object";
    // The same address is in use again by now, so a handle that went by address alone would find
    // the new clone. It has to tell the old life from the new one.
    EXPECT_FALSE(oldRoot);
    EXPECT_FALSE(oldRecorder);
    EXPECT_FALSE(oldPart);
    EXPECT_EQ(f.S().FindWithTag("Rider"), &second);
    EXPECT_EQ(second.GetComponent<Recorder>()->label, "root");
    EXPECT_EQ(f.Part(second)->GetComponent<Holder>()->inside->name, "hit") << "references point into the renewed copy";
}

TEST(SceneReuse, SparesThatHaveNeverRiddenComeOnWithoutTakingPhysicsMemoryFromTheHeap) {
    // Enough spares that their joints alone need more small blocks than the world's first top-up
    // keeps, so the blocks their bodies, shapes and joints take must have been kept for them
    // when they were made.
    constexpr int kSpares = 40;
    ReuseFixture f(true, kSpares);
    // The world has held as many bodies before (its own lists are grown), and has stepped and
    // topped up its pool.
    std::vector<SceneObject*> crowd;
    // The crowd has 120 bodies, more than the 80 that the 40 clones bring with two each. Index 45,
    // for example, stands at x = 20 * (5 + 1) = 120 and y = 1.
    for (int i = 0; i < 3 * kSpares; ++i) {
        SceneObject& o = f.S().CreateObject("crowd");
        o.transform().SetPosition({20.0f * static_cast<float>(i % kSpares + 1), static_cast<float>(i / kSpares), 0});
        o.AddComponent<Rigidbody>();
        o.AddComponent<Collider>();
        crowd.push_back(&o);
    }
    for (int i = 0; i < 3; ++i) f.Frame();
    for (SceneObject* o : crowd) f.S().Destroy(*o);
    for (int i = 0; i < 3; ++i) f.Frame();
    // Read after the crowd has gone and some frames have run, so that growth caused by the crowd
    // is not charged to the clones.
    const std::uint64_t fromHeap = physics::PhysicsMemory().fromHeap;
    for (int i = 0; i < kSpares; ++i) f.S().Clone(*f.tmpl, {20.0f * static_cast<float>(i + 1), 0, 0}, Quat::Identity());
    // These frames belong to the measurement: stepping the world with the new bodies may take
    // memory too.
    for (int i = 0; i < 3; ++i) f.Frame();
    // Only the broadphase's search stack may still deepen with the new tree, a block at a time.
    EXPECT_LE(physics::PhysicsMemory().fromHeap - fromHeap, 2u);
}

TEST(SceneReuse, ACloneThatDoesNotGoWholeOrNoLongerFitsItsTemplateIsMadeAfresh) {
    struct Case {
        const char* name;
        std::function<void(ReuseFixture&, SceneObject& clone)> spoil;
    };
    const Case cases[] = {
        {"a part went a frame before the rest",
         [](ReuseFixture& f, SceneObject& clone) {
             // Destroying the part takes its tip along, and the frame makes both go before the
             // root is destroyed, so the clone's four objects do not go together.
             f.S().Destroy(*f.Part(clone));
             f.Frame();
         }},
        {"the template has a component more",
         [](ReuseFixture& f, SceneObject&) { f.tmpl->AddComponent<Holder>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReuseFixture f(true, 0);
        f.Frame();
        SceneObject& first = f.Clone();
        f.Frame();
        c.spoil(f, first);
        f.S().Destroy(first);
        f.Frame();
        // Counted after the first clone has gone, so the difference is what the second clone alone
        // makes: rider, hit, part and tip.
        const std::size_t made = f.S().ObjectsMade();
        SceneObject& second = f.Clone();
        EXPECT_EQ(f.S().ObjectsMade(), made + 4) << "made anew, object by object";
        EXPECT_EQ(f.Part(second)->GetComponent<Holder>()->inside->name, "hit");
        f.Frame();
        EXPECT_EQ(f.S().FindWithTag("Rider"), &second);
    }
}

namespace {
// Clones another template in its own creation step, as an effect pool filling itself does.
class Spawner : public Cloneable<Spawner, Behaviour> {
public:
    ObjectRef what;
    void Refs(RefVisitor& v) override { VisitRefs(v, what); }
    void OnCreate() override {
        // Runs while the outer Clone() is still at work, so the inner call must not disturb what
        // the outer one has in hand. With no target it does nothing.
        if (SceneObject* t = what.Get()) GetScene().Clone(*t, {}, Quat::Identity());
    }
};
}  // namespace

TEST(SceneReuse, ACloneMadeInsideAnotherClonesCreationStepLeavesTheOuterOneWhole) {
    for (const bool reuse : {false, true}) {
        SCOPED_TRACE(reuse ? "kept for reuse" : "made anew");
        ReuseFixture f(reuse);
        SceneObject& outer = f.S().CreateTemplate("outer");
        outer.AddComponent<Spawner>().what = f.tmpl;
        // This child's creation step is what would be missing if the inner clone had cut the outer
        // one short.
        f.Add(f.S().CreateObject("outer child", &outer), "outer child");
        f.S().Clone(outer, {}, Quat::Identity());
        EXPECT_NE(std::find(f.calls.begin(), f.calls.end(), "root:create"), f.calls.end());
        EXPECT_NE(std::find(f.calls.begin(), f.calls.end(), "outer child:create"), f.calls.end());
    }
}

TEST(SceneReuse, OnlyATemplatesClonesAreKept) {
    ReuseFixture f(false);
    SceneObject& plain = f.S().CreateObject("plain");
    f.S().ReuseClonesOf(plain);
    EXPECT_TRUE(test::Logged("\"plain\" is not a template")) << "reported, then ignored";
    const std::size_t made = f.S().ObjectsMade();
    SceneObject& copy = f.S().CloneUnder(plain, nullptr);
    f.S().Destroy(copy);
    f.Frame();
    f.S().CloneUnder(plain, nullptr);
    // Each copy is one object. Had the first been kept and renewed, the count would have risen by
    // one.
    EXPECT_EQ(f.S().ObjectsMade(), made + 2) << "each clone made anew";
}
