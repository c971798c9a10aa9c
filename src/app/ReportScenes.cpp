#include "app/ReportScenes.h"

#include "engine/Scene.h"
#include "seashot/Fire.h"

namespace tiltyard::app {
namespace {
nlohmann::json Array(Vec3 v) { return {v.x, v.y, v.z}; }
bool Shown(const ObjectRef& o) { return o && o->activeSelf(); }

void AddSea(nlohmann::json& report, const Scene& scene) {
    const Fire* fire = scene.FindObjectOfType<Fire>();
    if (!fire) return;
    nlohmann::json sea = {{"progres", fire->Progres()},   {"shot", fire->Shot()},
                          {"paras", fire->Paras()},       {"stop", fire->stop},
                          {"sharkMove", fire->sharkMove}, {"winPanel", Shown(fire->WinPanel)},
                          {"losePanel", Shown(fire->LosePanel)}};
    if (const SceneObject* figure = fire->player.Get()) {
        sea["figure"] = Array(figure->transform().Position());
        sea["figureActive"] = figure->activeSelf();
    }
    if (const SceneObject* shark = fire->shark.Get()) sea["shark"] = Array(shark->transform().Position());
    report["sea"] = std::move(sea);
}
}  // namespace

void AddSceneReports(nlohmann::json& report, const Scene* scene) {
    if (!scene) return;
    AddSea(report, *scene);
}

}  // namespace tiltyard::app
