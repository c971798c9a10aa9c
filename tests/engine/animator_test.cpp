#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace tiltyard;

namespace {
constexpr float kDt = 1.0f / 60;

// A rider's bones in small: a head with only what shows, an arm holding a lance in the world,
// and a limb on a body kept out of the world. One clip turns all three.
struct Posed {
    SceneObject* head = nullptr;
    SceneObject* arm = nullptr;
    SceneObject* limb = nullptr;
    Rigidbody* limbBody = nullptr;
};

Posed Build(Scene& s) {
    Posed p;
    SceneObject& rider = s.CreateObject("Rider");
    p.head = &s.CreateObject("Head", &rider);
    p.arm = &s.CreateObject("Arm", &rider);
    SceneObject& lance = s.CreateObject("Lance", p.arm);
    lance.AddComponent<Collider>().SetTrigger(true);
    lance.AddComponent<Rigidbody>().SetKinematic(true);
    p.limb = &s.CreateObject("Limb", &rider);
    p.limb->AddComponent<Collider>();
    p.limbBody = &p.limb->AddComponent<Rigidbody>();
    p.limbBody->SetKinematic(true);
    p.limbBody->SetInWorld(false);
    Animator& animator = rider.AddComponent<Animator>();
    AnimationClip clip;
    clip.name = "Ride";
    for (SceneObject* o : {p.head, p.arm, p.limb})
        clip.tracks.push_back({ObjectRef(o), Vec3::Up(), false, {{0, 0}, {1, 90}}});
    animator.clips.push_back(clip);
    return p;
}

bool Turned(const SceneObject& o) { return !(o.transform().LocalRotation() == Quat::Identity()); }
}  // namespace

// Watched, every target is posed; nobody watching, only those whose placement reaches the play
// (the lance's arm), until the limb's body goes into the world.
TEST(AnimatorQuickPath, PosesOnlyWhatReachesThePlayWhenNobodyWatches) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        Runtime runtime;
        runtime.presentationWatched = watched;
        Posed p;
        runtime.RegisterScene(0, "Fixture", [&p](Scene& s) { p = Build(s); });
        runtime.LoadSceneNow(0);
        for (int i = 0; i < 10; ++i) runtime.Frame(kDt);
        EXPECT_TRUE(Turned(*p.arm));
        EXPECT_EQ(Turned(*p.head), watched);
        EXPECT_EQ(Turned(*p.limb), watched);
        p.limbBody->SetInWorld(true);
        runtime.Frame(kDt);
        EXPECT_TRUE(Turned(*p.limb)) << "a body put into the world is posed from the next pose on";
    }
}
