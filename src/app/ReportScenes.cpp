/*
 * Adds state snapshots for two kinds of scene, each recognised by a component found in it and not
 * by the scene's name or index. AddSceneReports tries both in turn, and a helper that finds no
 * such component returns without touching the report.
 */
#include "app/ReportScenes.h"

#include "app/ReportFields.h"
#include "arena/BotAI.h"
#include "cameras/CameraSwitch.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "prototypes/FPS.h"
#include "prototypes/TilesSpawner.h"
#include "prototypes/characterMove.h"
#include "seashot/Fire.h"

namespace tiltyard::app {
namespace {
void AddSea(nlohmann::json& report, const Scene& scene) {
    const Fire* fire = scene.FindObjectOfType<Fire>();
    // A Fire component marks the scene; without one there is no `sea` field.
    if (!fire) return;
    nlohmann::json sea = {{"progres", fire->Progres()},   {"shot", fire->Shot()},
                          {"paras", fire->Paras()},       {"stop", fire->stop},
                          {"sharkMove", fire->sharkMove}, {"winPanel", Shown(fire->WinPanel)},
                          {"losePanel", Shown(fire->LosePanel)}};
    // The figure and the shark are held by reference, and their fields are left out when the
    // reference resolves to nothing.
    if (const SceneObject* figure = fire->player.Get()) {
        sea["figure"] = Array(figure->transform().Position());
        sea["figureActive"] = figure->activeSelf();
    }
    if (const SceneObject* shark = fire->shark.Get()) sea["shark"] = Array(shark->transform().Position());
    std::vector<SceneObject*> fence;
    scene.FindAllWithTag("Fence", fence);
    int loose = 0;
    // Each comparison adds 0 or 1, so a piece counts as loose when it has a Rigidbody: five pieces
    // of which two have one give 2.
    for (const SceneObject* piece : fence) loose += piece->GetComponent<Rigidbody>() != nullptr;
    sea["fenceLoose"] = loose;
    report["sea"] = std::move(sea);
}

void AddPlayground(nlohmann::json& report, const Scene& scene) {
    const characterMove* walker = scene.FindObjectOfType<characterMove>();
    if (!walker) return;
    nlohmann::json playground = {{"character", Array(walker->GetTransform().Position())}};
    std::vector<Camera*> cameras;
    scene.FindObjectsOfType(cameras);
    nlohmann::json views = nlohmann::json::array();
    // Disabled cameras that the search returns are listed too, with `shown` telling them apart.
    for (const Camera* c : cameras)
        views.push_back({{"name", c->Object().name}, {"position", Array(c->GetTransform().Position())}, {"shown", c->enabled()}});
    playground["cameras"] = std::move(views);
    if (const CameraSwitch* views = scene.FindObjectOfType<CameraSwitch>()) playground["view"] = views->ViewName();
    if (const FPS* counter = scene.FindObjectOfType<FPS>())
        if (const TextLabel* label = counter->Object().GetComponent<TextLabel>()) playground["fps"] = label->text;
    if (const TilesSpawner* strip = scene.FindObjectOfType<TilesSpawner>()) {
        nlohmann::json tiles = nlohmann::json::array();
        // Lists only the z position of each tile. A reference that no longer resolves is skipped,
        // so the array can be shorter than the strip's own list.
        for (const ObjectRef& tile : strip->ActiveTiles())
            if (const SceneObject* t = tile.Get()) tiles.push_back(t->transform().Position().z);
        playground["tiles"] = std::move(tiles);
    }
    // The position is that of the object the BotAI refers to as its chicken, not of the BotAI's
    // own object.
    if (const BotAI* wanderer = scene.FindObjectOfType<BotAI>())
        if (const SceneObject* mount = wanderer->chicken.Get()) playground["wanderer"] = Array(mount->transform().Position());
    report["playground"] = std::move(playground);
}
}  // namespace

void AddSceneReports(nlohmann::json& report, const Scene* scene) {
    if (!scene) return;
    AddSea(report, *scene);
    AddPlayground(report, *scene);
}

}  // namespace tiltyard::app
