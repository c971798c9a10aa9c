#include "content/ExecutionOrder.h"

#include <typeindex>
#include <typeinfo>

#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/SceneBorders.h"
#include "arena/Scores.h"
#include "effects/EffectPools.h"
#include "cameras/CameraFollow.h"
#include "engine/ExecutionOrder.h"
#include "hud/IndicatorPanel.h"
#include "arena/Tutorial.h"

namespace tiltyard::content {

namespace {
struct Entry {
    std::type_index type;
    int order;
};
}  // namespace

void InstallExecutionOrder() {
    // Lower runs first in every call moment; classes not listed run at 0 (riders, props,
    // contact handlers, label holders). Why each one sits where it does:
    const Entry table[] = {
        // Props register with the scoreboard on creation, so it must exist before any of them.
        {typeid(Scores), -200},
        // The match controller and its effect pools, which exist before anything hands out
        // debris or pop-ups.
        {typeid(PlayerController), -100},
        {typeid(EffectPools), -100},
        // The roster reads the borders while it spawns bots.
        {typeid(SceneBorders), -90},
        // Its offset is measured from the player's rider as placed in the scene; it glides
        // after the riders' updates and before anything that projects through the camera.
        {typeid(CameraFollow), -80},
        // Spawns and names the bots before any rider sets itself up.
        {typeid(EnemysList), -50},
        // Builds one marker per rider once the roster is complete and the riders are set up.
        {typeid(IndicatorPanel), 50},
        // Its first touch releases the frozen start before the riders read that touch; its
        // start-up waits for the first frame, after every set-up above (Tutorial.cpp).
        {typeid(Tutorial), -10},
    };
    ClearExecutionOrder();
    for (const Entry& e : table) SetExecutionOrder(e.type, e.order);
}

}  // namespace tiltyard::content
