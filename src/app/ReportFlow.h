#pragma once
#include <nlohmann/json.hpp>

namespace tiltyard {
class Scene;
}

namespace tiltyard::app {

// The game flow's part of the report: `settings` ({"PlayerName","tutorial"}, as stored) and,
// in the tutorial arena, `tutorial` ({"step","text","finishButton"}).
void AddFlow(nlohmann::json& report, const Scene* scene);

}  // namespace tiltyard::app
