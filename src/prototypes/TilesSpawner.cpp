/*
 * Lays the opening strip by cloning templates, then keeps it ahead of the camera by moving the
 * front entry of activeTiles to spawnZ. Both paths share spawnZ and advance it by one tile length
 * per placement, so activeTiles stays ordered from oldest to newest.
 */
#include "prototypes/TilesSpawner.h"

#include <string>

#include "core/Random.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"

namespace tiltyard {

void TilesSpawner::OnCreate() {
    activeTiles.clear();
    const Camera* main = Camera::Main();
    playerTransform = main ? &main->Object() : nullptr;
    if (tilePrefabs.empty()) {
        LogLine("TilesSpawner: no tile templates; the strip stays empty");
        return;
    }
    for (int n = 0; n < amnTileOnScreen; ++n) SpawnTile();
}

void TilesSpawner::SpawnTile() {
    const int count = static_cast<int>(tilePrefabs.size());
    int used = 0;
    if (_i < count) {
        used = _i;
        _i += 1;
    } else {
        // The wrap restarts at 0 and stays there for one more tile: 0, 1, ..., n-1, 0, 0, 1, ...
        _i = 0;
        used = 0;
    }
    const SceneObject* original = tilePrefabs[used].Get();
    // spawnZ is left alone here, so a missing template leaves no gap in the strip.
    if (!original) {
        LogLine("TilesSpawner: tile template " + std::to_string(used) + " is missing; no tile laid");
        return;
    }
    SceneObject& tile = GetScene().Clone(*original, original->transform().Position(), original->transform().Rotation());
    LogLine("Spawn " + std::to_string(used));
    activeTiles.emplace_back(&tile);
    tile.transform().SetParent(&Object(), true);
    const float y = randomY ? posY + RandomFloat(minY, maxY) : posY;
    tile.transform().SetPosition({posX, y, spawnZ});
    spawnZ += tileLenght;
}

void TilesSpawner::FixedUpdate() {
    const SceneObject* camera = playerTransform.Get();
    if (!camera) return;
    // With the defaults and five tiles laid at z 5 to 97, spawnZ is 120 and the right side is 5,
    // the oldest tile's z; the camera must pass z 33. At most one tile moves per step.
    if (camera->transform().Position().z - safeZone > spawnZ - tileLenght * amnTileOnScreen) ReSpawnTile();
}

void TilesSpawner::ReSpawnTile() {
    if (activeTiles.empty()) {
        if (!warned_) LogLine("TilesSpawner: the strip has no tiles to move");
        warned_ = true;
        return;
    }
    LogLine("Respawn");
    ObjectRef oldest = activeTiles.front();
    activeTiles.erase(activeTiles.begin());
    if (SceneObject* tile = oldest.Get()) tile->transform().SetPosition({posX, posY, spawnZ});
    // Advances even if the tile's object is gone, so the spacing of the others holds.
    spawnZ += tileLenght;
    activeTiles.push_back(oldest);
}

}  // namespace tiltyard
