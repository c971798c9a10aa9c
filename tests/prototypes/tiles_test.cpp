/*
 * Moves a camera along z and checks how a strip of five tiles is laid out and then recycled ahead
 * of it. Loading the scene lays the first tiles, and each later step may move the strip on by one
 * tile. The tests follow this through the spawner's tile list, its spawnZ and the lines it writes
 * to the log, so the log is emptied before each load.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/graphics/Camera.h"
#include "prototypes/TilesSpawner.h"

using namespace tiltyard;

namespace {
// A main camera and a spawner with three named tile templates.
struct Strip {
    Runtime runtime;
    TilesSpawner* spawner = nullptr;
    SceneObject* camera = nullptr;

    explicit Strip(bool randomY = false) {
        runtime.RegisterScene(0, "T", [this, randomY](Scene& s) {
            camera = &s.CreateObject("Camera");
            camera->AddComponent<Camera>();
            SceneObject& holder = s.CreateObject("Strip");
            spawner = &holder.AddComponent<TilesSpawner>();
            for (const char* name : {"Tile0", "Tile1", "Tile2"}) spawner->tilePrefabs.emplace_back(&s.CreateTemplate(name));
            spawner->posX = 4;
            spawner->posY = -1;
            spawner->randomY = randomY;
            spawner->minY = 1;
            spawner->maxY = 3;
        });
        // Clearing has to come before the load: the tests count lines from the start of the log,
        // and clearing afterwards would lose the Spawn lines.
        Log().Clear();
        runtime.LoadSceneNow(0);
    }
    std::vector<SceneObject*> Tiles() const {
        std::vector<SceneObject*> out;
        for (const ObjectRef& t : spawner->ActiveTiles()) out.push_back(t.Get());
        return out;
    }
    void MoveCamera(float z) { camera->transform().SetPosition({0, 5, z}); }
    // A frame of exactly one fixed step lets the tests count recycled tiles step by step.
    void Step() { runtime.Frame(TimeState::kFixedStep); }
    int Respawns() const { return static_cast<int>(std::count(Log().Lines().begin(), Log().Lines().end(), "Respawn")); }
};
}  // namespace

TEST(TilesSpawner, LaysFiveTilesWithTheWrappingTemplateOrder) {
    Strip strip;
    const std::vector<SceneObject*> tiles = strip.Tiles();
    ASSERT_EQ(tiles.size(), 5u);
    const char* names[] = {"Tile0", "Tile1", "Tile2", "Tile0", "Tile0"};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i]->name, names[i]);
        EXPECT_TRUE(PositionsEqual(tiles[i]->transform().Position(), {4, -1, 5 + 23.0f * static_cast<float>(i)}));
        EXPECT_EQ(tiles[i]->transform().Parent(), &strip.spawner->Object());
    }
    // Tiles are 23 apart from z 5, so the fifth lies at 5 + 4 * 23 = 97 and the next place is 120.
    EXPECT_EQ(strip.spawner->spawnZ, 120);
    const std::vector<std::string> spawns(Log().Lines().begin(), Log().Lines().begin() + 5);
    EXPECT_EQ(spawns, (std::vector<std::string>{"Spawn 0", "Spawn 1", "Spawn 2", "Spawn 0", "Spawn 0"}));
}

TEST(TilesSpawner, RecyclesOneTilePerStepAndNeverBackwards) {
    Strip strip;
    strip.MoveCamera(33);
    strip.Step();
    EXPECT_EQ(strip.Respawns(), 0) << "33 is the threshold itself";
    // The camera must be strictly past the threshold, which trails spawnZ by 120 - 33 = 87.
    strip.MoveCamera(33.5f);
    strip.Step();
    EXPECT_EQ(strip.Respawns(), 1);
    EXPECT_EQ(strip.Tiles().back()->name, "Tile0");
    EXPECT_FLOAT_EQ(strip.Tiles().back()->transform().Position().z, 120);

    // A jump far ahead: one tile a step until the threshold passes the camera again.
    strip.MoveCamera(150);
    int steps = 0;
    for (; steps < 20 && strip.Respawns() < 6; ++steps) strip.Step();
    EXPECT_EQ(strip.Respawns(), 6);
    EXPECT_EQ(steps, 5);
    strip.Step();
    EXPECT_EQ(strip.Respawns(), 6) << "threshold now past 150";

    const float front = strip.spawner->spawnZ;
    strip.MoveCamera(-100);
    for (int i = 0; i < 5; ++i) strip.Step();
    EXPECT_EQ(strip.Respawns(), 6);
    EXPECT_EQ(strip.spawner->spawnZ, front);
}

TEST(TilesSpawner, OnlyNewTilesGetARandomHeight) {
    Strip strip(true);
    for (SceneObject* t : strip.Tiles()) {
        const float y = t->transform().Position().y;
        // The random part, 1 to 3, is added to posY, which is -1, so new tiles lie between 0 and
        // 2.
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 2);
    }
    strip.MoveCamera(40);
    strip.Step();
    // A recycled tile goes to plain posY, with no random part.
    EXPECT_FLOAT_EQ(strip.Tiles().back()->transform().Position().y, -1);
}
