// "Last rider standing": nobody comes back. A rider knocked off is out; the match ends when one
// rider is left mounted or the clock runs out, and the last mounted (or the highest score among
// those mounted at the end) wins.
#include "arena/Match.h"
#include "content/ArenaScene.h"
#include "content/Modes.h"
#include "content/SceneAccounts.h"

namespace tiltyard::content {
namespace {
constexpr const char* kName = "Last rider standing";

MatchRules LastRiderStandingRules() {
    MatchRules rules = MatchRules::Arena();
    rules.mode = kName;
    rules.revives = false;
    rules.endsOnLastMounted = true;
    return rules;
}

void BuildLastRiderStandingScene(Scene& scene) {
    BuildModeArena(scene, ArenaDefaults(), LastRiderStandingRules(), kName);
}
}  // namespace

ModeEntry LastRiderStandingMode() {
    return {kName, 6, BuildLastRiderStandingScene, ArenaAccount, "nobody comes back; the last rider mounted wins"};
}

}  // namespace tiltyard::content
