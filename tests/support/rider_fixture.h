/*
 * Assembles an arena match in code and lets a test step through it at a fixed delta. RiderArena's
 * constructor sets up process-wide state (execution order, resources, random seed, settings) and
 * then loads a scene whose loader is Build; Build makes the objects, calls BuildRider for the
 * riders and wires the references between them. Afterwards tests reach the match through the
 * accessors, feed it input and advance it with Frames(). Because that state and the Instance()
 * objects are shared by the whole process, only one RiderArena should be alive at a time.
 */
#pragma once
// A small arena for rider tests: borders, match controller, roster, camera, a joystick, one
// player rider and bot templates built with the layout the rider behaviours expect.
#include <functional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "arena/EnemyCollision.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/SceneBorders.h"
#include "arena/Scores.h"
#include "arena/StopAnim.h"
#include "cameras/CameraFollow.h"
#include "content/ExecutionOrder.h"
#include "content/TutorialContent.h"
#include "core/Random.h"
#include "engine/Animator.h"
#include "engine/ExecutionOrder.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/Joint.h"
#include "engine/ui/Joystick.h"
#include "effects/DestroingObject.h"
#include "effects/EffectPools.h"
#include "effects/RotateToCamera.h"
#include "effects/ScoresFly.h"
#include "arena/Tutorial.h"

namespace tiltyard {
// Used by the inline constructor below, so a test program that includes this header must link its
// definition.
std::span<const PackedResource> GamePackedResources();
}

namespace tiltyard::test {

inline constexpr float kFrame = 1.0f / 60;

// One rider: mount root with the rider behaviour, a two-piece ragdoll body holding the lance,
// the hit volume, the name label, the range ring, the aim line and the lance effect.
struct RiderLayout {
    // Borrowed pointers to objects made by the scene; nothing here frees them, and they must not
    // be used after the scene is gone.
    SceneObject* root = nullptr;
    SceneObject* body = nullptr;
    SceneObject* lance = nullptr;
    SceneObject* hitVolume = nullptr;
    EnemyMain* rider = nullptr;
};

// Builds the object tree first and fills in the rider's references at the end, once the parts they
// point to exist. Only the root differs between a template and a live rider; the children are made
// the same way under either.
inline RiderLayout BuildRider(Scene& scene, bool isTemplate, bool isPlayer, Rgba color, Vec3 position = {0, 1, 0},
                              float speed = 8, float range = 10) {
    RiderLayout l;
    const std::string name = isPlayer ? "PlayerRider" : "BotRider";
    l.root = isTemplate ? &scene.CreateTemplate(name) : &scene.CreateObject(name);
    l.root->tag = isPlayer ? "Player" : "Enemy";
    l.root->transform().SetLocalPosition(position);
    EnemyMain& rider = l.root->AddComponent<EnemyMain>();
    Animator& mountAnimation = l.root->AddComponent<Animator>();
    mountAnimation.clips.push_back({"Idle", 1, true, {}, {}});
    LineRenderer& aim = l.root->AddComponent<LineRenderer>();
    aim.SetEnabled(false);

    l.body = &scene.CreateObject("Body", l.root);
    // Local offsets add up: with the root at its default height of 1, the body sits at 2 and the
    // head at 2.6.
    l.body->transform().SetLocalPosition({0, 1, 0});
    Rigidbody& torso = l.body->AddComponent<Rigidbody>();
    Collider& torsoShape = l.body->AddComponent<Collider>();
    torsoShape.size = {0.6f, 0.8f, 0.4f};
    Animator& bodyAnimation = l.body->AddComponent<Animator>();
    bodyAnimation.clips.push_back({"Ride", 1, true, {}, {}});
    l.body->AddComponent<StopAnim>();

    SceneObject& head = scene.CreateObject("Head", l.body);
    head.transform().SetLocalPosition({0, 0.6f, 0});
    head.AddComponent<Rigidbody>();
    Collider& headShape = head.AddComponent<Collider>();
    headShape.shape = ColliderShape::Sphere;
    headShape.radius = 0.2f;
    Joint& neck = head.AddComponent<Joint>();
    // The joint sits on the head and names the torso as its other end, which makes the two pieces
    // one ragdoll.
    neck.connectedBody = &torso;

    l.lance = &scene.CreateObject("Lance", l.body);
    l.lance->tag = "Weapon";
    l.lance->transform().SetLocalPosition({0.3f, 0, 1});
    l.lance->transform().SetLocalScale({1, 1, 2});
    Collider& lanceShape = l.lance->AddComponent<Collider>();
    lanceShape.size = {0.1f, 0.1f, 1};
    l.lance->AddComponent<Rigidbody>();
    l.lance->AddComponent<ParticleEffect>();

    // A child of the root and not of the body, so it moves with the mount and not with the
    // ragdoll. As a trigger it detects contact without pushing anything.
    l.hitVolume = &scene.CreateObject("HitVolume", l.root);
    l.hitVolume->transform().SetLocalPosition({0, 1, 0});
    Collider& hit = l.hitVolume->AddComponent<Collider>();
    hit.size = {1, 2, 1};
    hit.SetTrigger(true);
    l.hitVolume->AddComponent<EnemyCollision>();

    // The label hangs under a holder, and the holder is what RotateToCamera sits on, so the text
    // turns along with it.
    SceneObject& holder = scene.CreateObject("NameHolder", l.root);
    holder.transform().SetLocalPosition({0, 2.5f, 0});
    holder.AddComponent<RotateToCamera>();
    SceneObject& label = scene.CreateObject("Name", &holder);
    TextLabel& nameLabel = label.AddComponent<TextLabel>();
    nameLabel.inWorld = true;

    SceneObject& ring = scene.CreateObject("Ring", l.root);
    ring.AddComponent<Sprite>();

    // A missing reference here would surface only later, when a rider behaviour uses it. All of
    // them point inside this rider's own tree.
    rider.isThisPlayer = isPlayer;
    rider.player = l.body;
    // The names mislead: chicken is the mount's root, which MountPosition and PlaceMount work on,
    // while player is the ragdoll body, for bots as well.
    rider.chicken = l.root;
    rider.mainCollider = &hit;
    rider.playerAnimator = &bodyAnimation;
    rider.horseAnimator = &mountAnimation;
    rider.sword = &lanceShape;
    rider.nameText = &nameLabel;
    rider.speed = speed;
    rider.nameColor = color.WithAlpha(0.5f);
    rider.circleParrent = &ring;
    rider.distanceTargeting = range;
    l.rider = &rider;
    return l;
}

// The defaults give one player in the middle of an 80 by 80 field with three bots, a scoreboard
// and no countdown.
struct ArenaConfig {
    int bots = 3;
    Vec3 lo{-40, 0, -40};
    Vec3 hi{40, 0, 40};
    Vec3 playerAt{0, 1, 0};
    bool tutorial = false;
    bool scoreboard = true;
    int countdown = 0;  // seconds; 0 runs no countdown
    std::string playerName = "Hero";
    std::uint64_t seed = 1;
    // Extra content, after the standard objects are made and before the scene is activated.
    std::function<void(Scene&)> extra;
};

// Owns the runtime and the arena scene; Frames() drives it at a fixed delta.
class RiderArena {
public:
    explicit RiderArena(ArenaConfig config = {}) : config_(std::move(config)) {
        // The game's own table, so the tests see the start-up orders the game relies on.
        content::InstallExecutionOrder();
        // Resources, seed and player name are set before the scene is loaded, so that code running
        // during the load already finds them.
        Resources::Install(GamePackedResources());
        Random::Seed(config_.seed);
        GameSettings().SetString("PlayerName", config_.playerName);
        // The loader captures this, so the fixture must stay at one address for as long as the
        // runtime may call it.
        runtime.RegisterScene(2, "Arena", [this](Scene& s) { Build(s); });
        runtime.LoadSceneNow(2);
    }
    // Undoes the process-wide execution order and input so the next test does not inherit them.
    // The runtime is a member, so it is destroyed only after this body has run.
    ~RiderArena() {
        ClearExecutionOrder();
        Input().Reset();
    }
    // A copy's runtime would still hold a loader pointing at the first fixture. Deleting the
    // copies also keeps the compiler from supplying moves.
    RiderArena(const RiderArena&) = delete;
    RiderArena& operator=(const RiderArena&) = delete;

    // With the defaults 60 calls' worth, Frames(60), is one second of game time.
    void Frames(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) runtime.Frame(dt);
    }
    Scene& scene() { return *runtime.ActiveScene(); }
    PlayerController& controller() { return *PlayerController::Instance(); }
    EffectPools& pools() { return *EffectPools::Instance(); }
    EnemysList& roster() { return *EnemysList::Instance(); }
    CameraFollow& camera() { return *CameraFollow::Instance(); }
    // A slot past the end of the roster throws from at(); a slot whose rider no longer exists must
    // not be asked for, as the result is dereferenced unchecked.
    EnemyMain& rider(int slot) { return *roster().enemyMainList.at(slot).Get(); }
    // Relies on the roster keeping the player in slot 0, with the bots after it.
    EnemyMain& player() { return rider(0); }
    static Vec3 MountPosition(const EnemyMain& r) { return r.chicken->transform().Position(); }
    static void PlaceMount(EnemyMain& r, Vec3 p) { r.chicken->transform().SetPosition(p); }

    // Press and Release use the same point, so a pair of them is a tap without any drag. The
    // events are queued, so run Frames() between them for the game to see each.
    void Press() { Input().QueuePointer(0, 540, 400); }
    void Release() { Input().QueuePointer(2, 540, 400); }
    void Stick(float h, float v) { Input().SetJoystickOverride(true, h, v); }

    Runtime runtime;
    // Filled by Build during construction, so tests can look at these objects without searching
    // the scene by name.
    ObjectRef winPopup, revive, skillsPopUp, cameraObject, leftDown, rightUp;
    std::vector<ObjectRef> banners;
    Ref<TextLabel> resultLabel;
    // Stays empty unless the config asks for the tutorial.
    Ref<Tutorial> tutorial;

private:
    void Build(Scene& s) {
        SceneObject& bordersObject = s.CreateObject("Borders");
        SceneObject& lo = s.CreateObject("LeftDown", &bordersObject);
        lo.transform().SetLocalPosition(config_.lo);
        SceneObject& hi = s.CreateObject("RightUp", &bordersObject);
        hi.transform().SetLocalPosition(config_.hi);
        SceneBorders& borders = bordersObject.AddComponent<SceneBorders>();
        borders.leftDownBorder = &lo;
        borders.rightUpBoarder = &hi;
        leftDown = &lo;
        rightUp = &hi;

        s.CreateObject("Joystick").AddComponent<Joystick>();

        RiderLayout playerRider = BuildRider(s, false, true, {0.2f, 0.6f, 1}, config_.playerAt);
        // The live rider above is the one in the scene; this second player tree is only the
        // template the roster gets as playerPrefab.
        RiderLayout playerTemplate = BuildRider(s, true, true, {0.2f, 0.6f, 1});
        const Rgba colours[3] = {{1, 0.3f, 0.3f}, {0.3f, 1, 0.3f}, {1, 0.9f, 0.2f}};
        std::vector<ObjectRef> botTemplates;
        // Three templates are made whatever the number of bots; config_.bots sets only the
        // roster's count.
        for (const Rgba& c : colours) botTemplates.emplace_back(BuildRider(s, true, false, c).root);

        SceneObject& cam = s.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        // With the player at (0, 1, 0) the camera starts at (0, 21, -15), above and behind.
        cam.transform().SetLocalPosition(config_.playerAt + Vec3{0, 20, -15});
        cam.AddComponent<Camera>();
        CameraFollow& follow = cam.AddComponent<CameraFollow>();
        follow.player = playerRider.root;
        cameraObject = &cam;

        SceneObject& match = s.CreateObject("Match");
        PlayerController& pc = match.AddComponent<PlayerController>();
        // Shares the controller's object, which is how the code below finds it again through
        // pc.Object().
        match.AddComponent<EffectPools>();
        SceneObject& win = s.CreateObject("WinPopup");
        SceneObject& result = s.CreateObject("Result", &win);
        TextLabel& resultText = result.AddComponent<TextLabel>();
        // A recognisable starting text, so a test can tell whether the match has replaced it.
        resultText.text = "authored";
        SceneObject& rev = s.CreateObject("Revive");
        SceneObject& skills = s.CreateObject("SkillsPopUp");
        TextLabel& skillText = skills.AddComponent<TextLabel>();
        skillText.color = {1, 1, 1, 0.2f};
        pc.winPopup = &win;
        pc.revive = &rev;
        pc.skillsPopUp = &skills;
        pc.skillText = &skillText;
        pc.text = &resultText;
        for (int i = 0; i < 4; ++i) {
            SceneObject& banner = s.CreateObject("Banner" + std::to_string(i));
            pc.killsText.emplace_back(&banner);
            // The same banners go to the controller and to the fixture, in the same order, so
            // index i means the same banner in both.
            banners.emplace_back(&banner);
        }
        SceneObject& popup = s.CreateObject("ScorePopup");
        TextLabel& popupText = popup.AddComponent<TextLabel>();
        popupText.inWorld = true;
        popup.AddComponent<ScoresFly>().scoreText = &popupText;
        pc.Object().GetComponent<EffectPools>()->scorePrefab = &popup;
        SceneObject& debris = s.CreateObject("Debris");
        DestroingObject& burst = debris.AddComponent<DestroingObject>();
        for (int i = 0; i < 2; ++i) {
            SceneObject& piece = s.CreateObject("Piece" + std::to_string(i), &debris);
            // The bodies and renderers are filled in step: entry i of either list belongs to piece
            // i.
            burst.destroingObjectRbs.emplace_back(&piece.AddComponent<Rigidbody>());
            burst.destroingObjectRenderers.emplace_back(&piece.AddComponent<MeshRenderer>());
        }
        pc.Object().GetComponent<EffectPools>()->destroingObject = &debris;
        winPopup = &win;
        revive = &rev;
        skillsPopUp = &skills;
        resultLabel = &resultText;
        if (config_.tutorial) {
            Tutorial& t = s.CreateObject("Tutorial").AddComponent<Tutorial>();
            t.lines = content::TutorialWords();
            pc.tutorial = &t;
            tutorial = &t;
        }

        // The countdown and the tutorial rules live on the scoreboard, so with scoreboard off a
        // countdown in the config has no effect.
        if (config_.scoreboard) {
            Scores& board = s.CreateObject("Scoreboard").AddComponent<Scores>();
            board.timer = config_.countdown;
            if (config_.tutorial) board.rules = MatchRules::Tutorial();
        }

        SceneObject& rosterObject = s.CreateObject("Roster");
        EnemysList& list = rosterObject.AddComponent<EnemysList>();
        list.playerPrefab = playerTemplate.root;
        list.enemysCount = config_.bots;
        list.enemysPrefabs = botTemplates;

        // Runs last, so it can find and change the standard objects. The fixture's constructor is
        // still running at this point, so the hook should work from the scene it is given and not
        // from the test's fixture variable.
        if (config_.extra) config_.extra(s);
    }

    ArenaConfig config_;
};

}  // namespace tiltyard::test
