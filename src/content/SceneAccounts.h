#pragma once
#include "engine/SceneAccount.h"

namespace tiltyard::content {

// What each scene adds to the run's report and readable account, registered with the scene.
// The two arenas: `gameState`, `popups`, `riders`, `camera`, `leaderboard`, `timerText`,
// `needScoresForWin`, `destructObjectCount`, `killsCount`, `knockOuts`, `indicators`; the
// tutorial arena adds `tutorial` ({"step","text","finishButton"}). Both tell a match account.
SceneAccount ArenaAccount();
SceneAccount TutorialAccount();
// The cannon-shot game: `sea`. The scene of stand-alone behaviours: `playground`.
SceneAccount SeaShotAccount();
SceneAccount PlaygroundAccount();

}  // namespace tiltyard::content
