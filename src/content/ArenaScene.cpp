#include "content/ArenaScene.h"

#include "content/RiderLooks.h"

#include "content/GameContent.h"
#include "engine/RunContext.h"
#include "engine/Settings.h"
#include "core/Random.h"

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/SceneBorders.h"
#include "arena/Scores.h"
#include "cameras/CameraFollow.h"
#include "content/ArenaHud.h"
#include "content/ArenaProps.h"
#include "content/ArenaTuningFile.h"
#include "content/ContentChecks.h"
#include "content/Shapes.h"
#include "content/RiderTemplates.h"
#include "content/TutorialContent.h"
#include "engine/audio/MusicLoop.h"
#include "hud/ResultsPanel.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Sprite.h"
#include "engine/physics/PhysicsWorld.h"
#include "effects/DestroingObject.h"
#include "hud/IndicatorPanel.h"
#include "hud/WinHaptics.h"
#include "effects/EffectPools.h"
#include "effects/ScoresFly.h"
#include "hud/TargetRotation.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {

constexpr int kDebrisPieces = 8;
// Piece centres are 0.44 apart across a layer, while half a piece's diagonal is about 0.18, so the
// turned pieces don't overlap their neighbours when a burst starts.
constexpr float kDebrisPiece = 0.26f;

ObjectRef BuildDebrisTemplate(Scene& scene) {
    SceneObject& burst = scene.CreateTemplate("DebrisBurst");
    DestroingObject& debris = burst.AddComponent<DestroingObject>();
    for (int i = 0; i < kDebrisPieces; ++i) {
        // Two layers of four around the smashed prop's foot.
        const float x = (i % 2 ? 0.22f : -0.22f), z = (i / 2 % 2 ? 0.22f : -0.22f), y = i < 4 ? 0.3f : 0.65f;
        SceneObject& piece = Child(burst, "DebrisPiece", {x, y, z}, Quat::Euler(0, 20.0f * static_cast<float>(i), 0));
        debris.destroingObjectRenderers.emplace_back(&AddMesh(piece, MeshKind::Box, Vec3::One() * kDebrisPiece, Rgba::White()));
        AddBox(piece, Vec3::One() * kDebrisPiece);
        // Renderers and bodies are added in the same pass, so equal indices in the two lists
        // belong to the same piece.
        debris.destroingObjectRbs.emplace_back(&AddBody(piece, 0.5f, false));
    }
    burst.SetActive(false);
    return ObjectRef(&burst);
}

ObjectRef BuildScorePopupTemplate(Scene& scene) {
    SceneObject& popup = scene.CreateTemplate("ScorePopup");
    TextLabel& label = popup.AddComponent<TextLabel>();
    label.inWorld = true;
    label.fontSize = 110;
    ScoresFly& fly = popup.AddComponent<ScoresFly>();
    fly.scoreText = &label;
    popup.SetActive(false);
    return ObjectRef(&popup);
}

void BuildCamera(Scene& scene, const ArenaTuning& t, EnemyMain& playerRider) {
    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    // The rider is built at the same playerStart, so the camera begins exactly cameraOffset away
    // from it.
    camera.transform().SetLocalPosition(t.playerStart + t.cameraOffset);
    camera.transform().SetLocalRotation(Quat::Euler(t.cameraPitch, 0, 0));
    camera.AddComponent<Camera>().fieldOfView = t.cameraFieldOfView;
    CameraFollow& follow = camera.AddComponent<CameraFollow>();
    follow.player = ObjectRef(&playerRider.Object());
    follow.damping = t.cameraDamping;
}

// A target sprite above the arena's centre; nothing switches it on during a match.
void BuildTargetMarker(Scene& scene, const ArenaTuning& t) {
    SceneObject& marker = scene.CreateObject("TargetMarker");
    marker.transform().SetLocalPosition(ArenaCentre(t) + Vec3{0, 2.5f, 0});
    Sprite& sprite = marker.AddComponent<Sprite>();
    sprite.kind = SpriteKind::Target;
    sprite.size = 3;
    sprite.color = {1, 0.85f, 0.2f, 0.9f};
    TargetRotation& rotation = marker.AddComponent<TargetRotation>();
    rotation.targetScale = 1;
}

}  // namespace

// Halfway between the two corners on x and z, with y fixed at 0 whatever the corners' heights: x
// from -20 to 30 gives 5.
Vec3 ArenaCentre(const ArenaTuning& t) {
    return {(t.leftDownBorder.x + t.rightUpBoarder.x) / 2, 0, (t.leftDownBorder.z + t.rightUpBoarder.z) / 2};
}

void BuildBorders(Scene& scene, Vec3 leftDownBorder, Vec3 rightUpBoarder) {
    SceneObject& borders = scene.CreateObject("SceneBorders");
    SceneBorders& b = borders.AddComponent<SceneBorders>();
    b.leftDownBorder = &Child(borders, "leftDownBorder", leftDownBorder);
    b.rightUpBoarder = &Child(borders, "rightUpBoarder", rightUpBoarder);
}

ArenaTuning ArenaDefaults() {
    ArenaTuning t;
    const float botSpeed = 7;
    t.bots = {
        {"RedRider", {}, MountBreed::Brown, botSpeed, 10, false},
        {"OrangeRider", {}, MountBreed::White, botSpeed, 10, false},
        {"YellowRider", {}, MountBreed::Black, botSpeed, 10, false},
        {"GreenRider", {}, MountBreed::White, botSpeed, 10, false},
        {"CyanRider", {}, MountBreed::Brown, botSpeed, 10, false},
        {"PurpleRider", {}, MountBreed::White, botSpeed, 10, false},
        {"PinkRider", {}, MountBreed::Black, botSpeed, 10, false},
        {"LimeRider", {}, MountBreed::Brown, botSpeed, 10, false},
        {"SilverRider", {}, MountBreed::Black, botSpeed, 10, false},
    };
    ApplyPalette(t, palette::kStandardPalette);
    // English, as the tuning file writes them; the HUD shows these in the player's language.
    for (int i = 1; i <= kDefaultBanners; ++i) t.killStreakBanners.push_back(TrIn("en", "hud.streak." + std::to_string(i)));
    t.chestColors = {{1.0f, 0.78f, 0.15f}, {0.85f, 0.15f, 0.25f}, {0.15f, 0.75f, 0.4f}, {0.2f, 0.4f, 0.95f}};
    return t;
}

// Colour 0 is the player's and bot i takes colour i + 1, so a bot's place in the list decides its
// colour. Only nameColor is written, so a second call with another palette simply replaces the
// first.
void ApplyPalette(ArenaTuning& t, int palette) {
    t.player.nameColor = palette::RiderColour(palette, 0);
    for (std::size_t i = 0; i < t.bots.size(); ++i) t.bots[i].nameColor = palette::RiderColour(palette, static_cast<int>(i) + 1);
}

ArenaTuning TutorialDefaults() {
    ArenaTuning t = ArenaDefaults();
    // With a timer of 0 BuildHud makes the countdown's box clear and leaves it out of the areas
    // edge markers avoid.
    t.timer = 0;
    t.propCount = 50;
    return t;
}

ArenaParts BuildArena(Scene& scene, ArenaTuning t) {
    CheckArenaTuning(t);
    // The player rides in the looks chosen on the start scene; they change no number of play.
    WithPlayerLooks(t.player);
    ArenaParts parts;
    // Fewer than half Bullet's solver passes: a thrown rider's four joints give a little more,
    // unseen at play.
    scene.Physics().solverIterations = 4;
    // What simulates here (thrown riders, lances, debris) tumbles for two seconds at most.
    scene.Physics().gyroscopicForces = false;
    // Nothing here moves fast enough to pass through the fence in a step.
    scene.Physics().sweptBounds = false;
    ArenaLayers(scene.Physics());

    // The match machinery.
    Scores& scores = scene.CreateObject("Scoreboard").AddComponent<Scores>();
    PlayerController& controller = scene.CreateObject("MatchController").AddComponent<PlayerController>();
    BuildBorders(scene, t.leftDownBorder, t.rightUpBoarder);
    EnemysList& roster = scene.CreateObject("Roster").AddComponent<EnemysList>();

    // The arena.
    BuildGround(scene, t);
    BuildFence(scene, t);
    BuildProps(scene, t);
    BuildDecorations(scene, t);

    // Riders: the player's in the scene, the templates the roster clones.
    EnemyMain& playerRider = BuildRider(scene, t.player, false, t.playerStart);
    RiderLook playerTemplate = t.player;
    playerTemplate.name = "PlayerRiderTemplate";
    roster.playerPrefab = ObjectRef(&BuildRider(scene, playerTemplate, true).Object());
    for (const RiderLook& look : t.bots) roster.enemysPrefabs.emplace_back(&BuildRider(scene, look, true).Object());
    roster.enemysCount = t.enemysCount;
    roster.enemyRespawnTimer = t.enemyRespawnTimer;
    controller.playerReviveTimer = t.playerReviveTimer;

    BuildCamera(scene, t, playerRider);
    scene.CreateObject("Music").AddComponent<MusicLoop>().loop = "music_match";
    const HudParts hud = BuildHud(scene, t);
    hud.winPopup->AddComponent<WinHaptics>();
    BuildTargetMarker(scene, t);

    scores.timerText = hud.timerText;
    scores.timer = t.timer;
    for (TextLabel* row : hud.rows) scores.scores.emplace_back(row);
    scores.needForWinText = hud.needForWinText;
    scores.percentNeed = t.percentNeed;
    scores.playerColor = t.playerRowColor;
    scores.enemyColor = t.enemyRowColor;
    scores.timerColor = t.timerColor;
    scores.killTimer = t.killTimer;

    controller.winPopup = hud.winPopup;
    controller.revive = hud.revivePopup;
    controller.skillsPopUp = hud.skillsPopUp;
    controller.skillText = hud.skillText;
    controller.text = hud.winnerText;
    for (SceneObject* banner : hud.banners) controller.killsText.emplace_back(banner);
    // The pools sit beside the controller and fill right after it sets up.
    EffectPools& pools = controller.Object().AddComponent<EffectPools>();
    pools.pullCount = t.pullCount;
    controller.menuScene = kStartSceneName;
    controller.nextScene = kArenaSceneName;
    pools.destroingObject = BuildDebrisTemplate(scene);
    pools.scorePrefab = BuildScorePopupTemplate(scene);
    BindButtons(hud, controller);
    // A match with a countdown ends with the player's results; the guided arena has none.
    if (t.timer > 0) {
        ResultsPanel& results = scene.CreateObject("PlayerResults").AddComponent<ResultsPanel>();
        for (TextLabel* line : hud.resultLines) results.lines.emplace_back(line);
    }

    IndicatorPanel& indicators = *hud.indicatorPanel->GetComponent<IndicatorPanel>();
    indicators.testIndicator = hud.indicatorMarker;
    for (SceneObject* area : hud.hudAreas) indicators.hudAreas.emplace_back(area);

    parts.playerRider = &playerRider;
    parts.controller = &controller;
    return parts;
}

namespace {
ArenaTuning WithChosenPalette(ArenaTuning t) {
    ApplyPalette(t, GameSettings().GetInt(palette::kPaletteSetting));
    return t;
}
}  // namespace

// The tuning as the arena is built (the balance lab reads it) keeps the standard colours, so
// results name a rider by the same colour whatever palette the player chose to see.
ArenaParts BuildModeArena(Scene& scene, ArenaTuning tuning, const MatchRules& rules, const char* sceneName) {
    ApplyArenaTuning(tuning);
    // The lesson's rules are written for its guide; every other mode takes the rewards and bot
    // habits the tuning names, and each slot's own where slots ride different variants.
    MatchRules played = rules;
    if (!rules.targetEndsStep) {
        ApplyArenaTuningRules(played);
        ApplySlotTunings(tuning, played);
    }
    if (tuning.shuffleBreeds) DealBreeds(tuning, Random::LastSeed());
    BuiltArena() = tuning;
    const ArenaParts parts = BuildArena(scene, WithChosenPalette(tuning));
    if (Scores* board = scene.FindObjectOfType<Scores>()) board->rules = played;
    if (parts.controller) parts.controller->nextScene = sceneName;
    return parts;
}

void BuildArenaScene(Scene& scene) { BuildModeArena(scene, ArenaDefaults(), MatchRules::Arena(), kArenaSceneName); }

ArenaTuning& BuiltArena() {
    static ArenaTuning tuning = ArenaDefaults();
    static const bool kept = (RunState::Keep(tuning), true);
    (void)kept;
    return tuning;
}

void BuildTutorialScene(Scene& scene) {
    const ArenaParts parts = BuildModeArena(scene, TutorialDefaults(), MatchRules::Tutorial(), kArenaSceneName);
    AddTutorial(scene, *parts.playerRider, *parts.controller);
}

}  // namespace tiltyard::content
