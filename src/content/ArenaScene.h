#pragma once
#include <string>
#include <vector>

#include "content/Palette.h"
#include "content/RiderTemplates.h"
#include "core/Math.h"

namespace tiltyard {
class EnemyMain;
class PlayerController;
class Scene;
struct MatchRules;
}  // namespace tiltyard

namespace tiltyard::content {

// Every value the scene editor sets for one arena scene, in one place.
inline constexpr int kDefaultBanners = 5;

struct ArenaTuning {
    // The arena rectangle: the border objects stand on its corners.
    Vec3 leftDownBorder{-63, 0, -6};
    Vec3 rightUpBoarder{57, 0, 43.75f};

    // Roster.
    int enemysCount = 9;
    float enemyRespawnTimer = 2;
    // Seconds from the player's knock-out to the revive pop-up.
    float playerReviveTimer = 1.5f;
    RiderLook player{"PlayerRider", palette::RiderColour(palette::kStandardPalette, 0), MountBreed::White, 8, 10, true};
    // One template per bot, each its own colour, so ten riders never share one.
    std::vector<RiderLook> bots;
    // Deal the bots' breeds to slots afresh each match (DealBreeds), so a study can tell a
    // breed's wins from its slot's.
    bool shuffleBreeds = false;
    Vec3 playerStart{-3, 1, 2};

    // Scoreboard: `timer` 0 or less means no countdown.
    int timer = 120;
    float percentNeed = 98;
    float killTimer = 10;
    // Dark enough that every rider colour reads on it (the player's row is the one lit up).
    Rgba playerRowColor{0.06f, 0.15f, 0.38f, 1};
    Rgba enemyRowColor{0.1f, 0.1f, 0.16f, 0.5f};
    Rgba timerColor{1, 1, 1, 1};
    // One row per rider: enemysCount + 1.
    int leaderboardRows = 10;

    // Effects and pop-ups.
    int pullCount = 10;
    std::vector<std::string> killStreakBanners;  // the defaults: the texts "hud.streak.1" to "hud.streak.5"

    // Props: spread on a jittered grid, chests in their own colours.
    int propCount = 60;
    std::vector<Rgba> chestColors;

    // Follow camera: behind and above the player's rider, looking down on the arena.
    Vec3 cameraOffset{0, 20, -14};
    float cameraPitch = 55;
    float cameraFieldOfView = 60;
    float cameraDamping = 10;
};

// The arena (build index 2): ten riders, a two-minute countdown.
ArenaTuning ArenaDefaults();
// The tutorial arena (build index 1): the same machinery without a countdown and with fifty
// props, so the guide's first exercise asks for 49 points.
ArenaTuning TutorialDefaults();

// Gives the player and the bot templates, in order, the colours of a palette (the "Palette"
// setting's values; an unknown one reads as the standard palette).
void ApplyPalette(ArenaTuning& tuning, int palette);

// What other builders add to (the tutorial's guide).
struct ArenaParts {
    EnemyMain* playerRider = nullptr;
    PlayerController* controller = nullptr;
};

// The middle of the arena's floor (y 0), halfway between its border corners.
Vec3 ArenaCentre(const ArenaTuning& tuning);

// The "SceneBorders" object: the corners riders keep inside.
void BuildBorders(Scene& scene, Vec3 leftDownBorder, Vec3 rightUpBoarder);

// Checks the tuning (reporting each problem in the log and mending it), then builds the scene.
ArenaParts BuildArena(Scene& scene, ArenaTuning tuning);

// A mode's arena: the mode's tuning with the --tuning values applied, its rules, and its own
// scene as where "Next level" goes. Every arena-like mode's builder starts here.
ArenaParts BuildModeArena(Scene& scene, ArenaTuning tuning, const MatchRules& rules, const char* sceneName);

void BuildArenaScene(Scene& scene);
// The tuning the arena was last built with (the --tuning values applied): what a match's
// results name its riders' breeds and colours by.
ArenaTuning& BuiltArena();
void BuildTutorialScene(Scene& scene);

}  // namespace tiltyard::content
