#pragma once

namespace tiltyard {
class EnemyMain;
class PlayerController;
class Scene;
class Tutorial;
struct TutorialLines;
}  // namespace tiltyard

namespace tiltyard::content {

// Adds the guide to a tutorial arena being built: the tutorial with its start-area trigger
// around the player's mount, the instruction line, the way arrow, the finish button and a
// restart button, and points the match controller at the tutorial. The player's mount gets a
// small sensor tagged "Enemy": leaving the start area is told by that tag.
Tutorial& AddTutorial(Scene& scene, EnemyMain& playerRider, PlayerController& controller);

// What the guide says: each step's instruction and its hints for touch and for mouse and keys.
TutorialLines TutorialWords();

}  // namespace tiltyard::content
