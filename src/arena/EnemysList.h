#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"

namespace tiltyard {

class EnemyMain;

// The roster: the player's rider at position 0, the bots after it; positions never
// change, a knocked-out rider is replaced in place.
class EnemysList : public Cloneable<EnemysList, Behaviour>, public Singleton<EnemysList> {
public:
    ObjectRef playerPrefab;
    float enemyRespawnTimer = 2;
    int enemysCount = 0;
    std::vector<ObjectRef> enemysPrefabs;
    std::vector<Ref<EnemyMain>> enemyMainList;
    std::vector<Ref<EnemyMain>> FullList;

    // Draws of a free point before the farthest candidate so far is taken, so a crowded or
    // tiny arena cannot hang a spawn.
    static constexpr int kMaxSpawnDraws = 64;

    void OnCreate() override;
    SceneObject* SpawnEnemy(int model);
    void RespawnEnemy(EnemyMain& enemyMain);
    void RespawnPlayer(EnemyMain& enemyMain);

    // A packed name list, checked: a missing, unreadable or empty list, or one with an entry
    // that is not a string, is reported naming the list and replaced by a one-word fallback.
    static std::vector<std::string> LoadNameList(std::string_view resource);
    // The stored "PlayerName" as labels show it (ShownName), or kUnnamedPlayer when none has
    // been stored yet.
    static constexpr const char* kUnnamedPlayer = "Player";
    static std::string PlayerName();
    // "{first} {second}" drawn from the two lists.
    static std::string RandomName(const std::vector<std::string>& first, const std::vector<std::string>& second);
    // A fresh two-word name from the packed lists "names_1" and "names_2".
    static std::string RollName();
    // Turns the player's rider (slot 0) over to a bot: a bot's name and tag, its own strike
    // loop, nobody steering. Call it after the scene is built, before its first frame. False
    // when slot 0 holds no player's rider.
    bool HandPlayerToBot();

    void Refs(RefVisitor& v) override;

private:
    Routine WaitBeforeSpawn(float time, Ref<EnemyMain> enemyMain);
    // A point (x, 1, z) inside the borders out of the rider's reach (its targeting distance
    // plus 2) from its mount, or the farthest of a bounded number of draws; with no rider or
    // mount to keep away from, the first draw.
    static Vec3 FreePoint(const EnemyMain* awayFrom);
};

}  // namespace tiltyard
