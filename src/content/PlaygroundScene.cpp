/*
 * Builds a scene for trying out movement and cameras: a walking hero beside a wall, a fenced field
 * with a wandering rider, and a strip of tiles with a camera drone flying along it. The builders
 * for the drone, the hero and the field return the objects that the later steps need, so they run
 * before the cameras and the screen. BuildCameras collects the cameras and their captions in one
 * Views value. BuildScreen passes that to the CameraSwitch, together with the hero and the mount
 * as the targets to look at.
 */
#include "content/PlaygroundScene.h"

#include <string>

#include "arena/BotAI.h"
#include "arena/EnemyMain.h"
#include "cameras/CameraController.h"
#include "cameras/CameraRayCastFollow.h"
#include "cameras/CameraSwitch.h"
#include "cameras/CameraTransform.h"
#include "cameras/SmoothFollowing.h"
#include "content/ArenaProps.h"
#include "content/ArenaScene.h"
#include "content/Palette.h"
#include "content/RiderTemplates.h"
#include "content/Shapes.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "prototypes/DragControll.h"
#include "prototypes/FPS.h"
#include "prototypes/FlyForward.h"
#include "prototypes/MoveAnimation.h"
#include "prototypes/TilesSpawner.h"
#include "prototypes/characterMove.h"

namespace tiltyard::content {
namespace {
using namespace palette;

// The layout, in one place: the yard around the origin, the field to the east, the tile strip
// to the west.
struct PlaygroundLayout {
    // A little above the ground, whose top is at 0, so the capsule does not start inside it.
    static constexpr Vec3 kHeroStart{0, 0.05f, 0};
    // The wall runs along z beside the hero's start, to walk into and slide along.
    static constexpr Vec3 kWallCentre{-4, 0, 4};
    // Around its centre this covers z from -6 to 14 and x from -4.4 to -3.6, which leaves the
    // hero's start at the origin free.
    static constexpr Vec3 kWallSize{0.8f, 2.4f, 20};
    // The fenced field's inside; the wanderer's bounds keep its mount off the fence.
    static constexpr Vec3 kFieldLow{3, 0, 9};
    static constexpr Vec3 kFieldHigh{13, 0, 19};
    // Taken off every side of the 10 by 10 field, this leaves x from 4.5 to 11.5 and z from 10.5
    // to 17.5.
    static constexpr float kFieldInset = 1.5f;
    // The tile strip and the drone that carries its camera.
    static constexpr float kStripX = -13;
    // The same x as the strip, and 2 behind the z of -10 given to the tile spawner.
    static constexpr Vec3 kDroneStart{-13, 7, -12};
    static constexpr float kDroneSpeed = 8;
    // The follow camera's place behind and above the hero.
    static constexpr float kFollowDistance = 15;
    static constexpr float kFollowHeight = 8;
};

constexpr Rgba kSuit{0.2f, 0.45f, 0.9f};
constexpr Rgba kWallStone{0.62f, 0.6f, 0.64f};
constexpr Rgba kTileColours[] = {{0.95f, 0.45f, 0.3f}, {0.98f, 0.82f, 0.3f}, {0.35f, 0.7f, 0.95f}};
constexpr Rgba kDroneBody{0.2f, 0.22f, 0.28f};
constexpr Rgba kSticker{0.98f, 0.5f, 0.7f, 0.95f};

void BuildYard(Scene& scene) {
    SceneObject& ground = scene.CreateObject("Ground");
    ground.tag = "Ground";
    ground.transform().SetLocalPosition({0, 0, 50});
    AddMesh(ground, MeshKind::Plane, {12, 1, 18}, kGrass);
    // The box is 1 thick and centred half a unit down, so its top lies level with the ground's
    // origin at height 0.
    AddBox(ground, {120, 1, 180}, {0, -0.5f, 0});
    SceneObject& meadow = scene.CreateObject("Meadow");
    // Slightly lower than the ground, because two planes at the same height would flicker where
    // they overlap.
    meadow.transform().SetLocalPosition({0, -0.03f, 50});
    AddMesh(meadow, MeshKind::Plane, {60, 1, 60}, kMeadow).castShadows = false;

    SceneObject& wall = scene.CreateObject("Wall");
    wall.transform().SetLocalPosition(PlaygroundLayout::kWallCentre);
    const Vec3 size = PlaygroundLayout::kWallSize;
    // The wall's origin is at its foot, so the collider and the mesh are both raised by half the
    // height, 1.2.
    AddBox(wall, size, {0, size.y / 2, 0});
    AddMesh(wall, MeshKind::Box, size, kWallStone, {0, size.y / 2, 0});
    // Ten blocks, 2 apart, run from z -9 to 9 along the 20-long wall. Their centres are a quarter
    // unit above its top, half a block's height, so they rest on it. A different wall length needs
    // a different count.
    for (int i = 0; i < 10; ++i)
        MeshChild(wall, "Merlon", MeshKind::Box, {1.0f, 0.5f, 1.0f}, Shade(kWallStone, 0.9f),
                  {0, size.y + 0.25f, -size.z / 2 + 1 + static_cast<float>(i) * 2.0f});
    for (float x : {-8.0f, 17.0f})
        for (float z : {-4.0f, 26.0f}) {
            // The corners are given in world coordinates, but the trees are children of the ground
            // at z 50, so its position is subtracted: z -4 becomes -54.
            SceneObject& tree = Child(ground, "Tree", Vec3{x, 0, z} - ground.transform().LocalPosition());
            MeshChild(tree, "Trunk", MeshKind::Cylinder, {0.5f, 1.2f, 0.5f}, kWood, {0, 1.2f, 0});
            MeshChild(tree, "Crown", MeshKind::Cone, {2.6f, 3.4f, 2.6f}, kLeaf, {0, 3.4f, 0});
        }
}

// The walking character: a capsule controller with its body on a child, tagged "Player" so
// the keyboard camera finds it.
SceneObject& BuildHero(Scene& scene) {
    SceneObject& hero = scene.CreateObject("Hero");
    hero.tag = "Player";
    hero.transform().SetLocalPosition(PlaygroundLayout::kHeroStart);
    CharacterController& controller = hero.AddComponent<CharacterController>();
    controller.radius = 0.45f;
    controller.height = 1.9f;
    // Half the height, which puts the capsule's lower end at the hero's origin; change the two
    // together.
    controller.center = {0, 0.95f, 0};
    hero.AddComponent<characterMove>();
    SceneObject& body = Child(hero, "HeroBody");
    AddMesh(body, MeshKind::Capsule, {0.8f, 0.45f, 0.6f}, kSuit, {0, 1.0f, 0});
    MeshChild(body, "Head", MeshKind::Sphere, {0.55f, 0.55f, 0.55f}, kSkin, {0, 1.75f, 0});
    MeshChild(body, "Cap", MeshKind::Sphere, {0.6f, 0.3f, 0.6f}, kComb, {0, 1.9f, -0.02f});
    MeshChild(body, "Nose", MeshKind::Box, {0.1f, 0.1f, 0.2f}, kSkin, {0, 1.75f, 0.3f});
    for (float x : {-0.17f, 0.17f}) MeshChild(body, "Leg", MeshKind::Capsule, {0.24f, 0.2f, 0.24f}, kTrousers, {x, 0.3f, 0});
    return hero;
}

// A small fenced field and a rider whose mount the stand-alone wanderer walks about it.
SceneObject& BuildField(Scene& scene) {
    // Only the two corners are set and the rest of the tuning keeps its defaults. The fence stands
    // on the full field, while the borders below use the inset one.
    ArenaTuning field;
    field.leftDownBorder = PlaygroundLayout::kFieldLow;
    field.rightUpBoarder = PlaygroundLayout::kFieldHigh;
    BuildFence(scene, field);

    const Vec3 inset{PlaygroundLayout::kFieldInset, 0, PlaygroundLayout::kFieldInset};
    BuildBorders(scene, field.leftDownBorder + inset, field.rightUpBoarder - inset);

    SceneObject& wanderer = scene.CreateObject("Wanderer");
    RiderLook look{"FieldRider", {0.95f, 0.55f, 0.1f}, MountBreed::Brown, 6, 4, false};
    EnemyMain& rider = BuildRider(scene, look, false, ArenaCentre(field) + Vec3{0, 1, 0});
    // The rider is first built at the field's centre, then put under the object that carries the
    // wandering and gait components.
    rider.Object().transform().SetParent(&wanderer, true);
    if (rider.nameText) rider.nameText->text = "Wanderer";
    wanderer.AddComponent<BotAI>().movingSpeed = 4;
    MoveAnimation& gait = wanderer.AddComponent<MoveAnimation>();
    // The gait component sits on the parent, so it has to be told which animator to play and which
    // object is moving.
    gait.animator = rider.horseAnimator;
    gait.moved = &rider.Object();
    // Returns the rider's object, not its parent: this is the one the cameras are to follow.
    return rider.Object();
}

// Makes one template per colour, named Tile0 to Tile2, for the spawner to use as its prefabs.
// Another colour in the table adds another template with no change here.
std::vector<ObjectRef> BuildTileTemplates(Scene& scene) {
    std::vector<ObjectRef> templates;
    int n = 0;
    for (const Rgba& colour : kTileColours) {
        SceneObject& tile = scene.CreateTemplate("Tile" + std::to_string(n++));
        AddMesh(tile, MeshKind::Box, {7, 0.3f, 22.6f}, colour, {0, 0.15f, 0});
        // The stripe's top is at 0.32 and the tile's at 0.3, so it shows instead of flickering
        // within the surface.
        MeshChild(tile, "Stripe", MeshKind::Box, {0.5f, 0.32f, 6}, kFencePaint, {0, 0.16f, 0});
        // The tile ends at 3.5 on each side; a kerb 0.3 wide centred on 3.6 reaches from 3.45 to
        // 3.75, overlapping the edge so no gap shows.
        for (float x : {-3.6f, 3.6f})
            MeshChild(tile, "Kerb", MeshKind::Box, {0.3f, 0.5f, 22.6f}, Shade(colour, 0.7f), {x, 0.25f, 0});
        templates.emplace_back(&tile);
    }
    return templates;
}

// The drone carries the strip's camera along z; it is the first camera of the scene, so it is
// the main camera when the strip takes its place.
SceneObject& BuildDrone(Scene& scene) {
    SceneObject& drone = scene.CreateObject("DroneCamera");
    drone.transform().SetLocalPosition(PlaygroundLayout::kDroneStart);
    drone.transform().SetLocalRotation(Quat::Euler(28, 0, 0));
    drone.AddComponent<Camera>().fieldOfView = 60;
    drone.AddComponent<FlyForward>().speed = PlaygroundLayout::kDroneSpeed;
    // The body is a child 3.5 ahead of the lens, so it travels with the camera and stays in its
    // picture.
    SceneObject& body = Child(drone, "DroneBody", {0, 0, 3.5f});
    AddMesh(body, MeshKind::Box, {1.2f, 0.35f, 1.2f}, kDroneBody);
    for (float x : {-0.8f, 0.8f})
        for (float z : {-0.8f, 0.8f})
            MeshChild(body, "Rotor", MeshKind::Cylinder, {0.9f, 0.04f, 0.9f}, kSteel, {x, 0.25f, z});
    MeshChild(body, "Lens", MeshKind::Sphere, {0.35f, 0.35f, 0.35f}, kEye, {0, -0.2f, 0.55f});
    return drone;
}

void BuildStrip(Scene& scene) {
    SceneObject& strip = scene.CreateObject("TileStrip");
    TilesSpawner& spawner = strip.AddComponent<TilesSpawner>();
    spawner.tilePrefabs = BuildTileTemplates(scene);
    spawner.posX = PlaygroundLayout::kStripX;
    // A centimetre above the ground, so the undersides of the tiles do not coincide with it.
    spawner.posY = 0.01f;
    spawner.spawnZ = -10;
}

// Two parallel lists: the name at an index belongs to the camera at that index. Adding through Add
// keeps them in step.
struct Views {
    std::vector<Ref<Camera>> cameras;
    std::vector<std::string> names;
    void Add(Camera& c, std::string name) {
        cameras.emplace_back(&c);
        names.push_back(std::move(name));
    }
};

// Creates four cameras and takes the drone's as the fifth. The order of the Add calls is the order
// of the list given to the switch, so the tile strip comes last although its camera was created
// first.
Views BuildCameras(Scene& scene, SceneObject& drone, SceneObject& hero, SceneObject& mount) {
    Views views;
    const Vec3 start = PlaygroundLayout::kHeroStart;

    SceneObject& follow = scene.CreateObject("FollowCamera");
    const Vec3 behind{0, PlaygroundLayout::kFollowHeight, -PlaygroundLayout::kFollowDistance};
    Camera& followLens = AddCamera(follow, start + behind, start);
    followLens.fieldOfView = 66;
    views.Add(followLens, "follow (F, Q, E)");
    CameraController& keys = follow.AddComponent<CameraController>();
    keys.rotateSpeed = 1.5f;
    // Distance and height repeat the offset of the starting pose above, so the controller has no
    // different place to pull the camera to at the start.
    keys.offsetDistance = PlaygroundLayout::kFollowDistance;
    keys.offsetHeight = PlaygroundLayout::kFollowHeight;
    keys.smoothing = 4;

    SceneObject& orbit = scene.CreateObject("OrbitCamera");
    views.Add(AddCamera(orbit, start + Vec3{0, 5, -10}, start), "orbit behind");
    // Each arrival with Tab hands the orbit rigs the next target: this one takes the hero first.
    SmoothFollowing& behindHero = orbit.AddComponent<SmoothFollowing>();
    // Starts on the mount because the hand-over moves on to the other target, the hero, at whom
    // the first pose already looks.
    behindHero.target = &mount;
    behindHero.distance = 9;
    behindHero.height = 4;

    SceneObject& riderView = scene.CreateObject("RiderCamera");
    views.Add(AddCamera(riderView, mount.transform().Position() + Vec3{0, 5, -10}, mount.transform().Position()),
              "orbit behind");
    CameraRayCastFollow& behindRider = riderView.AddComponent<CameraRayCastFollow>();
    // The mirror case: the pose looks at the mount while the target starts as the hero, so the
    // first hand-over brings the mount.
    behindRider.target = &hero;
    behindRider.distance = 8;
    behindRider.height = 5;

    SceneObject& sides = scene.CreateObject("SideCamera");
    // The two places are opposite each other across the hero's start, both 8 above it, and each
    // marker faces that start. The camera itself begins at the south one, the player's side.
    const Vec3 south = start + Vec3{4, 8, -12}, north = start + Vec3{-4, 8, 12};
    SceneObject& playerSide = scene.CreateObject("PlayerSide");
    playerSide.transform().SetPositionAndRotation(south, FacingRotation(start - south));
    SceneObject& enemySide = scene.CreateObject("EnemySide");
    enemySide.transform().SetPositionAndRotation(north, FacingRotation(start - north));
    views.Add(AddCamera(sides, south, start), "two sides");
    CameraTransform& flyer = sides.AddComponent<CameraTransform>();
    flyer.player = &hero;
    flyer.targetPlayerSide = &playerSide;
    flyer.targetEnemySide = &enemySide;

    // Dereferenced without a check, which relies on BuildDrone having added the Camera.
    views.Add(*drone.GetComponent<Camera>(), "tile strip");
    return views;
}

// Lays out the fixed texts and the draggable sticker, then creates the camera switch last, since
// it needs the label made here as well as the views and targets.
void BuildScreen(Scene& scene, const Views& views, SceneObject& hero, SceneObject& mount) {
    SceneObject& title = scene.CreateObject("Title");
    title.transform().SetLocalPosition({540, 1830, 0});
    AddText(title, "Playground", 72, {700, 100, 0.5f, 1});

    SceneObject& fps = scene.CreateObject("FPS");
    fps.transform().SetLocalPosition({110, 1830, 0});
    AddImage(fps, ImageShape::RoundedRect, kPanel, {170, 90, 0, 1});
    AddText(fps, "", 52, {170, 90, 0, 1}, kGold);
    fps.AddComponent<FPS>();
    SceneObject& fpsCaption = scene.CreateObject("FPSCaption");
    fpsCaption.transform().SetLocalPosition({110, 1760, 0});
    AddText(fpsCaption, "FPS", 30, {170, 40, 0, 1});

    SceneObject& view = scene.CreateObject("ViewLabel");
    view.transform().SetLocalPosition({540, 1730, 0});
    // Left empty here; the label is handed to the CameraSwitch at the end of this method.
    TextLabel& viewText = AddText(view, "", 44, {900, 70, 0.5f, 1}, kGold);

    SceneObject& help = scene.CreateObject("Help");
    help.transform().SetLocalPosition({540, 150, 0});
    AddImage(help, ImageShape::RoundedRect, kPanel, {1020, 190, 0.5f, 0});
    SceneObject& help1 = Child(help, "HelpWalk", {0, 40, 0});
    AddText(help1, "Arrows or WASD walk, Space jumps", 40, {1000, 60, 0.5f, 0});
    SceneObject& help2 = Child(help, "HelpCamera", {0, -35, 0});
    AddText(help2, "Tab next camera, Enter its move, F Q E steer", 40, {1000, 60, 0.5f, 0});

    SceneObject& sticker = scene.CreateObject("DragSticker");
    sticker.transform().SetLocalPosition({880, 520, 0});
    AddImage(sticker, ImageShape::RoundedRect, kSticker, {260, 120});
    sticker.AddComponent<DragControll>();
    // The caption is a child of the sticker, so it moves along when the sticker is dragged.
    SceneObject& stickerText = Child(sticker, "DragStickerText");
    AddText(stickerText, "Drag me", 44, {240, 80});

    SceneObject& switcher = scene.CreateObject("CameraSwitch");
    CameraSwitch& views_ = switcher.AddComponent<CameraSwitch>();
    views_.views = views.cameras;
    views_.viewNames = views.names;
    // The hero comes first and the mount second; the starting targets of the two orbit cameras are
    // chosen to suit this pair.
    views_.targets = {ObjectRef(&hero), ObjectRef(&mount)};
    views_.label = &viewText;
}

}  // namespace

void BuildPlaygroundScene(Scene& scene) {
    // Tab and Enter are the cameras' keys here.
    scene.keysReachButtons = false;
    // Has to stay ahead of BuildCameras: otherwise the follow camera would be the scene's first.
    SceneObject& drone = BuildDrone(scene);
    BuildYard(scene);
    BuildStrip(scene);
    SceneObject& hero = BuildHero(scene);
    SceneObject& mount = BuildField(scene);
    const Views views = BuildCameras(scene, drone, hero, mount);
    BuildScreen(scene, views, hero, mount);
}

}  // namespace tiltyard::content
