#include "arena/EnemyCollision.h"

#include <algorithm>

#include "arena/EnemyMain.h"
#include "arena/PlayerController.h"
#include "engine/physics/Collider.h"
#include "engine/Haptics.h"
#include "engine/audio/AudioCues.h"

namespace tiltyard {

void EnemyCollision::BeforeFirstFrame() { enemyMain = Object().GetComponentInParent<EnemyMain>(); }

void EnemyCollision::OnTriggerEnter(Collider& other) {
    if (PlayerController::MatchWon()) return;
    if (!enemyMain) enemyMain = Object().GetComponentInParent<EnemyMain>();
    EnemyMain* rider = enemyMain.Get();
    // A rider already down is out of the match until it is replaced, whatever else reaches it
    // in the same physics step.
    if (!rider || !rider->aLive) return;
    const bool own = std::any_of(rider->colls.begin(), rider->colls.end(),
                                 [&other](const Ref<Collider>& c) { return c.Get() == &other; });
    if (own) return;
    if (!other.Object().CompareTag("Weapon")) return;
    if (EnemyMain* striker = other.Object().GetComponentInParent<EnemyMain>()) {
        Audio().Play("hit", other.Object().transform().Position());
        // Felt in the player's hand: a strike of theirs landing, or their own rider going down.
        if (striker->isThisPlayer) Haptics().Vibrate("hit");
        if (rider->isThisPlayer) Haptics().Vibrate("knockout");
        rider->HitIn(*striker);
    }
}

}  // namespace tiltyard
