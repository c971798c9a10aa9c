#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// An endless strip of tiles along z ahead of the main camera: the oldest tile is laid again
// at the front once the camera is far enough past it.
class TilesSpawner : public Cloneable<TilesSpawner, Behaviour> {
public:
    std::vector<ObjectRef> tilePrefabs;

private:
    ObjectRef playerTransform;

public:
    float spawnZ = 5;
    float tileLenght = 23;
    int amnTileOnScreen = 5;
    float safeZone = 28;
    float posY = 0;
    float posX = 0;
    // Editor-visible.
    bool randomY = false;
    float minY = 0;
    float maxY = 0;

private:
    int _i = 0;
    std::vector<ObjectRef> activeTiles;

public:
    void OnCreate() override;
    void FixedUpdate() override;

    const std::vector<ObjectRef>& ActiveTiles() const { return activeTiles; }

    void Refs(RefVisitor& v) override { VisitRefs(v, tilePrefabs, playerTransform, activeTiles); }

private:
    void SpawnTile();
    void ReSpawnTile();
    bool warned_ = false;
};

}  // namespace tiltyard
