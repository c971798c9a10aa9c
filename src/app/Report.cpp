#include "app/Report.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace tiltyard::app {

nlohmann::json BuildReport(Runtime& runtime, const Options& options) {
    nlohmann::json report;
    Scene* scene = runtime.ActiveScene();
    report["scene"] = {{"index", scene ? scene->BuildIndex() : -1}, {"name", scene ? scene->Name() : ""}};
    report["frame"] = Time().frameCount;
    report["time"] = Time().time;
    report["log"] = Log().Lines();
    if (scene && options.reportObjects) {
        nlohmann::json objects = nlohmann::json::array();
        for (auto& o : scene->Objects()) {
            if (o->IsTemplate() || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            const Vec3 p = o->transform().Position();
            objects.push_back({{"name", o->name}, {"tag", o->tag}, {"position", {p.x, p.y, p.z}}});
        }
        report["objects"] = std::move(objects);
    }
    return report;
}

}  // namespace tiltyard::app
