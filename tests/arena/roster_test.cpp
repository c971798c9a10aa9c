/*
 * Checks how the roster fills its slots: numbering, names, colours, models, spawn points and the
 * player's replacement after a revive. Much of this happens while RiderArena is constructed, so a
 * test sets its configuration and name lists first and then inspects the finished roster. The
 * respawn test goes further and plays a knockout through to the revive click, comparing the new
 * rider with the old one.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "support/log_lines.h"
#include "support/rider_fixture.h"

using namespace tiltyard;
using namespace tiltyard::test;

namespace {
// Replaces both name lists for the length of a scope. Declare it before the arena, which reads the
// lists as it is built. The destructor removes the overrides, so the next test does not inherit
// them.
struct NameLists {
    NameLists(std::string first, std::string second) {
        Resources::Override("names_1", std::move(first));
        Resources::Override("names_2", std::move(second));
    }
    ~NameLists() { Resources::ClearOverrides(); }
};
}  // namespace

TEST(Roster, NumbersThePlayerFirstAndNamesEveryone) {
    NameLists lists(R"(["Ada", "Bo"])", R"(["Oak"])");
    RiderArena arena;
    EnemysList& roster = arena.roster();
    ASSERT_EQ(roster.enemyMainList.size(), 4u);
    ASSERT_EQ(roster.FullList.size(), 4u);
    for (int slot = 0; slot < 4; ++slot) {
        EnemyMain& r = arena.rider(slot);
        EXPECT_EQ(r.index, slot);
        EXPECT_EQ(r.isThisPlayer, slot == 0);
        EXPECT_EQ(roster.FullList[slot].Get(), &r);
        EXPECT_EQ(r.nameText->color, r.nameColor);
        EXPECT_EQ(r.nameColor.a, 1);
        EXPECT_TRUE(r.nameText->enabled());
        if (slot == 0) {
            EXPECT_EQ(r.nameText->text, "Hero");
        } else {
            // A bot's name joins one entry from each list, and with a single second entry just two
            // results are possible.
            EXPECT_TRUE(r.nameText->text == "Ada Oak" || r.nameText->text == "Bo Oak") << r.nameText->text;
            EXPECT_EQ(r.model, slot - 1);
        }
    }
}

TEST(Roster, APlayerWithoutAStoredNameRidesAsPlayer) {
    ArenaConfig config;
    config.playerName = "";
    RiderArena arena(config);
    EXPECT_EQ(arena.rider(0).nameText->text, EnemysList::kUnnamedPlayer);
    EXPECT_EQ(GameSettings().GetString("PlayerName"), "") << "the fallback is never stored";
}

TEST(Roster, BrokenNameListsAreReportedAndFallBack) {
    struct Case {
        const char* first;
        const char* second;
        const char* message;
        const char* name;
    };
    // The lists fall back separately: a broken first list gives "Brave" and keeps "Oak", a broken
    // second one keeps "Ada" and gives "Rider". One bad entry rejects its whole list, so the valid
    // "Oak" beside the 3 is not used. Entries are counted from 0.
    for (const Case c : {Case{"[]", R"(["Oak"])", "Name list \"names_1\": holds no names", "Brave Oak"},
                         Case{R"(["Ada"])", R"(["Oak", 3])", "Name list \"names_2\": entry 1 is not a string", "Ada Rider"},
                         Case{"{not json", R"(["Oak"])", "Name list \"names_1\": not valid JSON", "Brave Oak"}}) {
        // Cleared so that a message from an earlier case cannot satisfy this one.
        Log().Clear();
        NameLists lists(c.first, c.second);
        RiderArena arena;
        EXPECT_TRUE(Logged(c.message)) << c.message;
        EXPECT_EQ(arena.rider(1).nameText->text, c.name);
        arena.Frames(3);
    }
}

TEST(Roster, BotsSpawnInsideTheArenaAwayFromThePlayer) {
    RiderArena arena;
    const Vec3 player = RiderArena::MountPosition(arena.player());
    for (int slot = 1; slot < 4; ++slot) {
        const Vec3 p = RiderArena::MountPosition(arena.rider(slot));
        EXPECT_EQ(p.y, 1);
        EXPECT_GE(p.x, -40);
        EXPECT_LE(p.x, 40);
        EXPECT_GE(p.z, -40);
        EXPECT_LE(p.z, 40);
        // The margin of 2 keeps a new bot outside the player's targeting range: with a range of
        // 10, it starts more than 12 away.
        EXPECT_GT(Distance(p, player), arena.player().distanceTargeting + 2);
    }
}

TEST(Roster, ATinyArenaStillSpawnsEveryBot) {
    ArenaConfig config;
    // The diagonal of this arena is about 2.8, so the usual distance from the player cannot be
    // met. Spawning must still finish, with the bots inside the borders.
    config.lo = {-1, 0, -1};
    config.hi = {1, 0, 1};
    RiderArena arena(config);
    ASSERT_EQ(arena.roster().enemyMainList.size(), 4u);
    for (int slot = 1; slot < 4; ++slot) {
        const Vec3 p = RiderArena::MountPosition(arena.rider(slot));
        EXPECT_LE(std::abs(p.x), 1);
        EXPECT_LE(std::abs(p.z), 1);
    }
    arena.Frames(2);
}

TEST(Roster, ModelBeyondTheTemplatesPicksOneAndRecordsIt) {
    RiderArena arena;
    // There are three templates, so 7 names none of them. The pick may differ between calls, hence
    // the five tries.
    for (int i = 0; i < 5; ++i) {
        SceneObject* clone = arena.roster().SpawnEnemy(7);
        ASSERT_NE(clone, nullptr);
        const int model = clone->GetComponentInChildren<EnemyMain>()->model;
        EXPECT_GE(model, 0);
        EXPECT_LT(model, 3);
    }
}

TEST(Roster, RespawnedPlayerKeepsNameColourSlotAndModel) {
    RiderArena arena;
    arena.Frames(1);
    EnemyMain& old = arena.player();
    old.speed = 20;  // an upgrade that the replacement does not keep
    old.model = 2;
    EnemyMain& downBot = arena.rider(2);
    // A second rider is down as well, to show that reviving the player does not bring it back.
    downBot.HitIn(arena.rider(3));
    // Turned before the hit, because the replacement is expected to take over this heading.
    old.chicken->transform().SetRotation(Quat::AxisAngle(Vec3::Up(), 135));
    old.HitIn(arena.rider(1));
    const Vec3 oldMount = RiderArena::MountPosition(old);
    const Joystick* stick = old.variableJoystick.Get();
    ASSERT_NE(stick, nullptr);
    // The revive panel does not have to be up at once, so 1.6 seconds are played before checking
    // it.
    arena.Frames(static_cast<int>(1.6f / kFrame));
    ASSERT_TRUE(arena.revive->activeSelf());

    arena.controller().ReviveClick();
    EXPECT_FALSE(arena.revive->activeSelf());
    EnemyMain& fresh = arena.player();
    EXPECT_NE(&fresh, &old);
    EXPECT_TRUE(fresh.isThisPlayer);
    EXPECT_EQ(fresh.index, 0);
    EXPECT_EQ(fresh.model, 2);
    EXPECT_EQ(fresh.nameText->text, "Hero");
    EXPECT_EQ(fresh.nameColor, old.nameColor);
    EXPECT_EQ(fresh.speed, 8);
    EXPECT_EQ(fresh.variableJoystick.Get(), stick);
    EXPECT_EQ(arena.controller().playerMain.Get(), &fresh);
    EXPECT_EQ(arena.camera().player.Get(), fresh.chicken.Get());
    EXPECT_EQ(arena.controller().gameState, PlayerController::GameState::Play);
    EXPECT_GT(Distance(RiderArena::MountPosition(fresh), oldMount), old.distanceTargeting + 2);
    EXPECT_NEAR(fresh.chicken->transform().Rotation().YawDegrees(), 135, 1e-3f);
    // The bot that is down waits for its replacement instead of riding again.
    EXPECT_FALSE(downBot.aLive);
    // The old player has to be gone from the bot's list right after the click. The new one is
    // looked for at the front one frame later.
    for (const Ref<EnemyMain>& bot : arena.rider(1).enemysMains) EXPECT_NE(bot.Get(), &old);
    arena.Frames(1);
    EXPECT_EQ(arena.rider(1).enemysMains.front().Get(), &fresh);
}
