/*
 * Checks what happens when a rider's mount touches a prop, a chest or a fence, how decoration
 * groups are made ready for smashing, and where a bot heads next. Touches are delivered by calling
 * the trigger handler directly, so a result can be read at once without a physics step. One touch
 * can change the rider's score and speed, the scoreboard's set of standing props and the effect
 * pools, and the size of that set in turn decides how a bot picks its next point.
 */
#include <gtest/gtest.h>

#include "arena/ColliderCreator.h"
#include "arena/score_fixture.h"

using namespace tiltyard;
using test::ScoreArena;

namespace {
// A mount trigger on every rider, and a contact delivered the way the physics step does.
ChikenCollision& Mount(EnemyMain& rider) {
    // An existing component is reused, so Mount(rider).LastDebris() after a touch asks the same
    // instance that handled it.
    if (auto* c = rider.Object().GetComponent<ChikenCollision>()) return *c;
    return rider.Object().AddComponent<ChikenCollision>();
}
// The other object must carry a Collider, because the pointer is dereferenced without a check.
void Touch(EnemyMain& rider, SceneObject& other) { Mount(rider).OnTriggerEnter(*other.GetComponent<Collider>()); }
}  // namespace

TEST(PropSmash, PlayerGetsAPointSpeedDebrisAndAPopUpAboveTheProp) {
    ScoreArena a;
    a.Frames(1);
    EnemyMain& player = a.player();
    SceneObject& prop = *a.props[3];
    // Position and speed are read before the touch, as both are compared with what the touch
    // leaves behind.
    const Vec3 at = prop.transform().Position();
    const float speed = player.speed;

    Touch(player, prop);

    EXPECT_FALSE(prop.activeSelf());
    EXPECT_FALSE(a.scores().HasDestructObject(prop));
    // The arena starts with 12 props by default, so one smash leaves 11.
    EXPECT_EQ(a.scores().destructObjectCount, 11);
    EXPECT_EQ(player.scores, 1);
    // One prop adds one percent of cashSpeed, not of the current speed.
    EXPECT_FLOAT_EQ(player.speed, speed + player.cashSpeed / 100);
    SceneObject* debris = Mount(player).LastDebris();
    ASSERT_NE(debris, nullptr);
    EXPECT_TRUE(PositionsEqual(debris->transform().Position(), at));
    // Debris from a prop takes the rider's name colour, while chest debris keeps the chest's own.
    EXPECT_EQ(debris->GetComponent<DestroingObject>()->destroingObjectRenderers[0]->color, player.nameColor);
    const auto popups = ScoreArena::Showing(a.pools().scorePrefabs);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(ScoreArena::PopupText(*popups[0]), "+ 1");
    EXPECT_NEAR(popups[0]->transform().Position().x, at.x, 1e-4f);
    EXPECT_EQ(a.Row(0), player.nameText->text + " : 1");
}

TEST(PropSmash, BotGetsThePointAndHeadsSomewhereNewWithoutAPopUp) {
    ScoreArena a;
    a.Frames(1);
    EnemyMain& bot = a.rider(1);
    // A marker far outside the arena, so any newly chosen point differs from it in x. The height
    // of 1 must survive the choice.
    bot.V3newPos = {999, 1, 999};
    const float speed = bot.speed;

    Touch(bot, *a.props[0]);

    EXPECT_EQ(bot.scores, 1);
    EXPECT_FLOAT_EQ(bot.speed, speed + bot.cashSpeed / 100);
    EXPECT_TRUE(ScoreArena::Showing(a.pools().scorePrefabs).empty());
    EXPECT_NE(bot.V3newPos.x, 999) << "a new wander point";
    EXPECT_EQ(bot.V3newPos.y, 1);
}

TEST(PropSmash, SpeedGainsAddUpWithoutCompounding) {
    ScoreArena a;
    a.Frames(1);
    EnemyMain& bot = a.rider(2);
    // Starting at exactly cashSpeed makes the sum easy to check: five props give 1.05 times the
    // base, where compounding would give about 1.0510.
    bot.speed = bot.cashSpeed;
    for (int i = 0; i < 5; ++i) Touch(bot, *a.props[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(bot.speed, bot.cashSpeed * 1.05f);
    EXPECT_EQ(bot.scores, 5);
}

TEST(PropSmash, APropAlreadyGoneStillPays) {
    ScoreArena a;
    a.Frames(1);
    SceneObject& prop = *a.props[1];
    // Taking the prop out of the set first lowers the count from 12 to 11. The touch then pays its
    // point but must not lower the count again.
    a.scores().RemoveDestructObject(prop);
    Touch(a.player(), prop);
    EXPECT_EQ(a.player().scores, 1);
    EXPECT_EQ(a.scores().destructObjectCount, 11);
}

TEST(PropSmash, ARiderlessMountSmashesNothing) {
    for (bool chest : {false, true}) {
        ScoreArena a;
        a.Frames(1);
        EnemyMain& bot = a.rider(1);
        // The hit from rider 2 leaves the bot's mount without a rider before it touches anything.
        bot.HitIn(a.rider(2));
        SceneObject& target = chest ? *a.chest : *a.props[0];
        Touch(bot, target);
        EXPECT_TRUE(target.activeSelf()) << "it stays for the riders still up";
        EXPECT_EQ(bot.scores, 0);
        EXPECT_EQ(a.scores().destructObjectCount, 12);
    }
}

TEST(PropSmash, AfterTheWinNothingIsSmashed) {
    for (bool chest : {false, true}) {
        ScoreArena a;
        a.Frames(1);
        EnemyMain& player = a.player();
        // The match ends before the touch, so target, score and prop count must all stay as they
        // were.
        a.controller().Winner();
        SceneObject& target = chest ? *a.chest : *a.props[0];
        Touch(player, target);
        EXPECT_TRUE(target.activeSelf()) << (chest ? "chest" : "prop");
        EXPECT_EQ(player.scores, 0) << "the leaderboard is final";
        EXPECT_EQ(a.scores().destructObjectCount, 12);
    }
}

TEST(ChestSmash, TenPointsTenPercentChestColouredDebrisAndTheSetUnchanged) {
    for (bool isPlayer : {true, false}) {
        ScoreArena a;
        a.Frames(1);
        EnemyMain& rider = isPlayer ? a.player() : a.rider(1);
        const float speed = rider.speed;

        Touch(rider, *a.chest);

        EXPECT_FALSE(a.chest->activeSelf());
        EXPECT_EQ(rider.scores, 10);
        // A chest adds ten percent of cashSpeed in one step, along with its ten points.
        EXPECT_FLOAT_EQ(rider.speed, speed + rider.cashSpeed * 10 / 100);
        // The chest is not part of the counted set, so all 12 props remain.
        EXPECT_EQ(a.scores().destructObjectCount, 12);
        SceneObject* debris = Mount(rider).LastDebris();
        ASSERT_NE(debris, nullptr);
        EXPECT_EQ(debris->GetComponent<DestroingObject>()->destroingObjectRenderers[1]->color, test::kChestColor);
        const auto popups = ScoreArena::Showing(a.pools().scorePrefabs);
        // Only the player's own gains are announced with a pop-up; a bot scores silently.
        if (isPlayer) {
            ASSERT_EQ(popups.size(), 1u);
            EXPECT_EQ(ScoreArena::PopupText(*popups[0]), "+ 10");
        } else {
            EXPECT_TRUE(popups.empty());
        }
    }
}

TEST(Fence, StopsABotButNotThePlayer) {
    ScoreArena a;
    a.Frames(1);
    SceneObject& fence = a.arena().scene().CreateObject("Fence");
    // The handler goes by this exact tag, so the spelling has to match it.
    fence.tag = "Fance";
    fence.AddComponent<Collider>();
    for (int slot : {0, 1}) {
        EnemyMain& rider = a.rider(slot);
        // Set again for each rider, so a false afterwards can only come from the touch. Slot 0 is
        // the player and keeps moving; slot 1 is a bot and stops.
        rider.nowMoving = true;
        Touch(rider, fence);
        EXPECT_EQ(rider.nowMoving, slot == 0) << "slot " << slot;
        EXPECT_EQ(rider.scores, 0);
    }
}

TEST(PropRegistration, ADestructWithoutAScoreboardIsReported) {
    Runtime runtime;
    // Emptied first, so that the last line read below was written by this scene load and not by an
    // earlier test.
    Log().Clear();
    runtime.RegisterScene(0, "T", [](Scene& s) { s.CreateObject("Lonely").AddComponent<Destruct>(); });
    runtime.LoadSceneNow(0);
    ASSERT_FALSE(Log().Lines().empty());
    EXPECT_NE(Log().Lines().back().find("no scoreboard"), std::string::npos);
}

// --- decoration groups ---

TEST(ColliderCreatorTest, PreparesRenderedObjectsAndSkipsGroundAndTheBareRoot) {
    Runtime runtime;
    ObjectRef root, ground, rock, hidden, tree;
    runtime.RegisterScene(0, "T", [&](Scene& s) {
        SceneObject& r = s.CreateObject("Group");
        SceneObject& g = s.CreateObject("Ground", &r);
        g.tag = "Ground";
        g.AddComponent<MeshRenderer>();
        SceneObject& k = s.CreateObject("Rock", &r);
        k.AddComponent<MeshRenderer>();
        // Tree hangs under Rock and not under the group, which shows that the search goes deeper
        // than direct children.
        SceneObject& t = s.CreateObject("Tree", &k);
        t.AddComponent<MeshRenderer>();
        SceneObject& h = s.CreateObject("Hidden", &r);
        h.AddComponent<MeshRenderer>();
        h.SetActive(false);
        // Added last, once the whole tree is built and Hidden is switched off, so it meets the
        // group in its final form.
        r.AddComponent<ColliderCreator>();
        // The references are kept outside the builder because the objects exist only after the
        // load below.
        root = &r, ground = &g, rock = &k, hidden = &h, tree = &t;
    });
    runtime.LoadSceneNow(0);

    for (const ObjectRef& prepared : {rock, tree}) {
        EXPECT_EQ(prepared->tag, "Destuct") << prepared->name;
        const Collider* box = prepared->GetComponent<Collider>();
        ASSERT_NE(box, nullptr) << prepared->name;
        EXPECT_TRUE(box->isTrigger());
        EXPECT_FALSE(prepared->GetComponent<MeshRenderer>()->receiveShadows);
    }
    for (const ObjectRef& untouched : {root, ground, hidden}) {
        EXPECT_EQ(untouched->GetComponent<Collider>(), nullptr) << untouched->name;
        EXPECT_NE(untouched->tag, "Destuct") << untouched->name;
    }
    const auto& list = root->GetComponent<ColliderCreator>()->listPrefabs;
    // Just the two prepared objects are listed, parent before child.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], rock);
    EXPECT_EQ(list[1], tree);
}

// --- a bot's next wander point (the rider's own choice, fed by the props still standing) ---

TEST(WanderPoint, TenPropsSendABotToTheFarthestNineToARandomPoint) {
    ScoreArena a({.props = 10});
    a.Frames(1);
    EnemyMain& bot = a.rider(1);
    // The props run from x = -35 to -30.5 at z = 35, so from (30, -30) the first one is farthest:
    // 65 away on both axes.
    test::RiderArena::PlaceMount(bot, {30, 1, -30});
    bot.NewPoint();
    const Vec3 farthest = a.props[0]->transform().Position();
    EXPECT_FLOAT_EQ(bot.V3newPos.x, farthest.x);
    EXPECT_FLOAT_EQ(bot.V3newPos.z, farthest.z);

    // A different rider does the smashing, so the bot under test keeps its position and speed.
    // Nine props are left, which switches NewPoint to random points.
    Touch(a.rider(2), *a.props[9]);
    ASSERT_EQ(a.scores().destructObjectCount, 9);
    bool random = false;
    // A single random point might share its z with the old target, so one differing result out of
    // five is enough, while x must stay within 40 either way every time.
    for (int i = 0; i < 5; ++i) {
        bot.NewPoint();
        random = random || bot.V3newPos.z != farthest.z;
        EXPECT_GE(bot.V3newPos.x, -40);
        EXPECT_LE(bot.V3newPos.x, 40);
    }
    EXPECT_TRUE(random);
}
