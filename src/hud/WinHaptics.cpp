/*
 * Vibrates with the "win" pattern when the component is enabled, provided the match counts as won
 * and the roster's top scorer is the player's own rider.
 */
#include "hud/WinHaptics.h"

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "engine/Haptics.h"

namespace tiltyard {

bool WinHaptics::PlayerWon() {
    EnemysList* roster = EnemysList::Instance();
    if (!roster || roster->enemyMainList.empty()) return false;
    int best = 0;
    const EnemyMain* winner = roster->enemyMainList.front().Get();
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
        const EnemyMain* rider = ref.Get();
        // Strictly greater keeps the earlier rider on a tie: scores 3, 5, 5 pick the second.
        if (rider && rider->scores > best) {
            best = rider->scores;
            winner = rider;
        }
    }
    return winner && winner->isThisPlayer;
}

void WinHaptics::OnEnable() {
    if (PlayerController::MatchWon() && PlayerWon()) Haptics().Vibrate("win");
}

}  // namespace tiltyard
