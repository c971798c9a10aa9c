#pragma once
#include <nlohmann/json.hpp>

namespace tiltyard {
class Scene;
}

namespace tiltyard::app {

// The report fields of the scenes outside the match: `sea` in the cannon-shot game and
// `playground` in the scene of stand-alone behaviours. Adds nothing in other scenes.
void AddSceneReports(nlohmann::json& report, const Scene* scene);

}  // namespace tiltyard::app
