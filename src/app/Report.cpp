#include "app/Report.h"

#include "app/ReportFields.h"
#include "app/ReportFlow.h"
#include "app/ReportScenes.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "cameras/CameraFollow.h"
#include "engine/Log.h"
#include "engine/graphics/Camera.h"
#include "hud/IndicatorPanel.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace tiltyard::app {
namespace {
void AddArena(nlohmann::json& report) {
    if (auto* controller = PlayerController::Instance()) {
        report["gameState"] = PlayerController::StateName(controller->gameState);
        nlohmann::json banners = nlohmann::json::array();
        for (auto& b : controller->killsText) banners.push_back(Shown(b));
        report["popups"] = {{"win", Shown(controller->winPopup)},
                            {"winText", controller->text ? controller->text->text : ""},
                            {"revive", Shown(controller->revive)},
                            {"skills", Shown(controller->skillsPopUp)},
                            {"skillText", controller->skillText ? controller->skillText->text : ""},
                            {"banners", std::move(banners)}};
    }
    if (auto* roster = EnemysList::Instance()) {
        nlohmann::json riders = nlohmann::json::array();
        for (auto& ref : roster->enemyMainList) {
            EnemyMain* r = ref.Get();
            if (!r) {
                riders.push_back(nullptr);
                continue;
            }
            nlohmann::json rider = {{"index", r->index},
                                    {"name", r->nameText ? r->nameText->text : ""},
                                    {"isThisPlayer", r->isThisPlayer},
                                    {"model", r->model},
                                    {"scores", r->scores},
                                    {"speed", r->speed},
                                    {"cashSpeed", r->cashSpeed},
                                    {"distanceTargeting", r->distanceTargeting},
                                    {"aLive", r->aLive},
                                    {"canAttack", r->canAttack}};
            if (SceneObject* mount = r->chicken.Get()) {
                rider["position"] = Array(mount->transform().Position());
                rider["heading"] = mount->transform().Rotation().YawDegrees();
            }
            if (Collider* sword = r->sword.Get()) rider["lanceScale"] = Array(sword->GetTransform().localScale);
            if (SceneObject* ring = r->circleParrent.Get()) rider["ringScale"] = Array(ring->transform().localScale);
            riders.push_back(std::move(rider));
        }
        report["riders"] = std::move(riders);
    }
    if (auto* follow = CameraFollow::Instance()) report["camera"] = {{"position", Array(follow->GetTransform().Position())}};
    if (auto* scores = Scores::Instance()) {
        nlohmann::json rows = nlohmann::json::array();
        for (auto& row : scores->scores) rows.push_back(row ? row->text : "");
        report["leaderboard"] = std::move(rows);
        report["timerText"] = scores->timerText ? scores->timerText->text : "";
        report["needScoresForWin"] = scores->needScoresForWin;
        report["destructObjectCount"] = scores->destructObjectCount;
        report["killsCount"] = scores->killsCount;
        report["knockOuts"] = {{"count", scores->knockOuts}, {"pointsMoved", scores->pointsMovedByKnockOuts}};
    }
    if (auto* panel = IndicatorPanel::Instance()) {
        nlohmann::json markers = nlohmann::json::array();
        for (std::size_t i = 0; i < panel->testIndicator2D.size(); ++i) {
            SceneObject* m = panel->testIndicator2D[i].Get();
            const Vec3 p = m ? m->transform().localPosition : Vec3{};
            TextLabel* t = i < panel->testIndicator2D_text.size() ? panel->testIndicator2D_text[i].Get() : nullptr;
            markers.push_back({{"active", m && m->activeSelf()}, {"x", p.x}, {"y", p.y}, {"text", t ? t->text : ""}});
        }
        report["indicators"] = std::move(markers);
    }
}
}  // namespace

nlohmann::json BuildReport(Runtime& runtime, const Options& options) {
    nlohmann::json report;
    Scene* scene = runtime.ActiveScene();
    report["scene"] = {{"index", scene ? scene->BuildIndex() : -1}, {"name", scene ? scene->Name() : ""}};
    report["frame"] = Time().frameCount;
    report["time"] = Time().time;
    report["log"] = Log().Lines();
    AddArena(report);
    AddFlow(report, scene);
    AddSceneReports(report, scene);
    if (scene && options.reportObjects) {
        nlohmann::json objects = nlohmann::json::array();
        for (auto& o : scene->Objects()) {
            if (o->IsTemplate() || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            const Vec3 p = o->transform().Position();
            objects.push_back({{"name", o->name}, {"tag", o->tag}, {"position", Array(p)}});
        }
        report["objects"] = std::move(objects);
    }
    return report;
}

}  // namespace tiltyard::app
