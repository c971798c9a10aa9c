// "Keep half": the arena, but a knock-out moves half of the struck rider's points (rounded
// down) and the struck rider keeps the rest.
#include "arena/Match.h"
#include "content/ArenaScene.h"
#include "content/Modes.h"
#include "content/SceneAccounts.h"

namespace tiltyard::content {
namespace {
constexpr const char* kName = "Keep half";

MatchRules KeepHalfRules() {
    MatchRules rules = MatchRules::Arena();
    rules.mode = kName;
    rules.knockOutShareNum = 1;
    rules.knockOutShareDen = 2;
    return rules;
}

void BuildKeepHalfScene(Scene& scene) { BuildModeArena(scene, ArenaDefaults(), KeepHalfRules(), kName); }
}  // namespace

ModeEntry KeepHalfMode() {
    return {kName, 5, BuildKeepHalfScene, ArenaAccount, "the arena, but a knock-out takes half the points"};
}

}  // namespace tiltyard::content
