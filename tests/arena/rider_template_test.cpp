#include <gtest/gtest.h>

#include <algorithm>

#include "arena/EnemyCollision.h"
#include "arena/EnemyMain.h"
#include "content/RiderTemplates.h"
#include "engine/Runtime.h"
#include "engine/physics/Joint.h"

using namespace tiltyard;

namespace {
// The game's rider templates against what the rider behaviours rely on.
struct RiderTemplateTest : ::testing::TestWithParam<bool> {
    Runtime runtime;
    EnemyMain* rider = nullptr;
    RiderTemplateTest() {
        runtime.RegisterScene(0, "Riders", [this](Scene& s) {
            content::RiderLook look;
            look.name = "Rider";
            look.nameColor = {0.9f, 0.2f, 0.2f};
            look.isThisPlayer = GetParam();
            rider = &content::BuildRider(s, look, false);
        });
        runtime.LoadSceneNow(0);
    }
};
}  // namespace

TEST_P(RiderTemplateTest, LayoutMatchesTheRider) {
    ASSERT_NE(rider, nullptr);
    ASSERT_TRUE(rider->chicken);
    ASSERT_TRUE(rider->player);
    ASSERT_TRUE(rider->sword);
    ASSERT_TRUE(rider->mainCollider);
    EXPECT_EQ(rider->enemyMain.Get(), rider);
    EXPECT_EQ(rider->sword->Object().tag, "Weapon");
    // The lance is one of the rider's own colliders, so it never strikes its own rider.
    EXPECT_TRUE(std::any_of(rider->colls.begin(), rider->colls.end(),
                            [this](const Ref<Collider>& c) { return c.Get() == rider->sword.Get(); }));
    EXPECT_FALSE(rider->rbs.empty());
    for (auto& rb : rider->rbs) EXPECT_TRUE(rb->isKinematic());
    EXPECT_TRUE(rider->lineRenderer);
    EXPECT_TRUE(rider->particleSystem);
    EXPECT_TRUE(rider->circle);
    EXPECT_TRUE(rider->nameText);
    EXPECT_TRUE(rider->playerAnimator);
    EXPECT_TRUE(rider->horseAnimator);
    EXPECT_EQ(rider->nameColor.a, 1);
    // Only the hit volume carries the contact test, so switching it off silences the rider.
    std::vector<EnemyCollision*> contacts;
    rider->Object().GetComponentsInChildren(contacts, true);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(&contacts[0]->Object(), &rider->mainCollider->Object());
    EXPECT_TRUE(rider->mainCollider->isTrigger());
    EXPECT_TRUE(rider->player->GetComponentInChildren<Joint>());
}

INSTANTIATE_TEST_SUITE_P(PlayerAndBot, RiderTemplateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Player" : "Bot"); });
