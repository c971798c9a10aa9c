#pragma once
#include <vector>

#include "core/Math.h"
#include "engine/Scene.h"

namespace tiltyard::content {

struct ArenaTuning;

// The grass the arena stands on (tagged "Ground"; a plane, so ragdolls, lances and debris land
// on it cheaply, and even beyond the fence) and the meadow around it.
void BuildGround(Scene& scene, const ArenaTuning& tuning);
// A painted fence on each side, its inner face on the border line, tagged "Fance".
void BuildFence(Scene& scene, const ArenaTuning& tuning);
// Crates, barrels and pots tagged "Destruct" on a jittered grid, and the chests tagged
// "DestructChest". Returns the props' positions.
std::vector<Vec3> BuildProps(Scene& scene, const ArenaTuning& tuning);
// An orchard behind the far fence that ColliderCreator prepares; its lawn is tagged "Ground".
void BuildDecorations(Scene& scene, const ArenaTuning& tuning);

}  // namespace tiltyard::content
