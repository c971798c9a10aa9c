#include "content/SeaShotScene.h"

#include <string>

#include "content/GameContent.h"
#include "content/Palette.h"
#include "content/Shapes.h"
#include "engine/Animator.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "seashot/CameraMove.h"
#include "seashot/Cillisi.h"
#include "seashot/EffectLifetime.h"
#include "seashot/Fire.h"
#include "seashot/ParachuteDrag.h"
#include "seashot/SkyRotate.h"
#include "seashot/SmoothFollow.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {

// The tuning of the shot, in one place. The figure flies along z at 45 degrees; with
// firePower 5000 and this mass it leaves at 3.3 (weakest) to 17 (full gauge) units per second
// along each of y and z, so the landing point sweeps from just off the pier over the three
// ship lanes to the shore and its fence.
struct SeaTuning {
    static constexpr float kFigureMass = 300;
    // A little air and deck drag, so a figure that lands on a deck comes to rest on it.
    static constexpr float kFigureDrag = 0.1f;
    // Under the open parachute the figure sinks at about 3 units per second and loses its
    // forward speed within a second, so opening it over a deck drops the figure there.
    static constexpr float kParachuteDrag = 3;
    static constexpr Vec3 kLaunchSpot{0, 3.4f, 0.4f};
    // Ships cross the line of fire one after another in the first ten seconds.
    static constexpr float kShipSpeed = 3;
    static constexpr Vec3 kShipStart{-14, 0, 14};   // +x at kShipSpeed
    static constexpr Vec3 kShip2Start{-12, 0, 23};  // +x at kShipSpeed / 1.6
    static constexpr Vec3 kShip3Start{20, 0, 32};   // -x at kShipSpeed * 0.8
    static constexpr Vec3 kShipHull{12, 3.7f, 8};   // deck at y 1.2, keel deep enough to meet a swimmer
    // The shark waits in sight between the last lane and the shore; it closes about two
    // thirds of the gap per second, so it needs about three seconds to reach a swimmer.
    static constexpr Vec3 kSharkStart{11, -0.25f, 40};
    // The sea ends and the shore (its surface at y 1) begins at z 50; the fence stands on it.
    static constexpr float kShoreStart = 44;
    static constexpr float kShoreSurface = 1;
    static constexpr float kFenceZ = 46.5f;
    // Where the camera hangs relative to the figure (CameraMove keeps this offset).
    static constexpr Vec3 kCameraOffset{3.5f, 4.5f, -10};
    // The point the camera looks at when the scene starts: the middle ship lane.
    static constexpr Vec3 kCameraLook{0, 0, 26};
};

constexpr float kSettleDepth = Cillisi::kSettleDepth;

constexpr Rgba kSea{0.16f, 0.52f, 0.78f};
constexpr Rgba kDeepSea{0.1f, 0.36f, 0.6f};
constexpr Rgba kSand{0.93f, 0.84f, 0.6f};
constexpr Rgba kSuit{1.0f, 0.5f, 0.12f};
constexpr Rgba kHelmet{0.9f, 0.15f, 0.15f};
constexpr Rgba kIron{0.25f, 0.26f, 0.3f};
constexpr Rgba kSharkGrey{0.5f, 0.56f, 0.62f};
constexpr Rgba kCanopyRed{0.92f, 0.22f, 0.25f};
constexpr Rgba kCanopyWhite{0.97f, 0.96f, 0.92f};
constexpr Rgba kCloud{1, 1, 1, 0.95f};
constexpr Rgba kSun{1.0f, 0.88f, 0.4f};
constexpr Rgba kWinPanel{0.16f, 0.55f, 0.3f, 0.92f};
constexpr Rgba kLosePanel{0.7f, 0.16f, 0.18f, 0.92f};

Quat Tilt(Vec3 axis, float degrees) { return Quat::AxisAngle(axis, degrees); }

AnimationClip Hold(std::string name, ObjectRef left, ObjectRef right, Vec3 axis, float leftDegrees, float rightDegrees) {
    AnimationClip clip{std::move(name), 1, true, {}, {}};
    clip.tracks.push_back({left, axis, false, {{0, leftDegrees}, {1, leftDegrees}}});
    clip.tracks.push_back({right, axis, false, {{0, rightDegrees}, {1, rightDegrees}}});
    return clip;
}

// Ready in the cannon, arms up holding the parachute, and paddling.
void AddFigureAnimation(SceneObject& figure, SceneObject& armLeft, SceneObject& armRight) {
    Animator& animator = figure.AddComponent<Animator>();
    animator.clips.push_back(Hold("Ready", &armLeft, &armRight, Vec3::Forward(), 25, -25));
    animator.clips.push_back(Hold("Falling", &armLeft, &armRight, Vec3::Forward(), 160, -160));
    AnimationClip swim{"Swim", 1, true, {}, {}};
    swim.tracks.push_back({&armLeft, Vec3::Right(), false, {{0, -70}, {0.5f, 60}, {1, -70}}});
    swim.tracks.push_back({&armRight, Vec3::Right(), false, {{0, 60}, {0.5f, -70}, {1, 60}}});
    animator.clips.push_back(std::move(swim));
    animator.transitions.push_back({-1, 1, {{AnimatorCondition::Trigger, "Falling"}}, false});
    animator.transitions.push_back({-1, 2, {{AnimatorCondition::Trigger, "Swim"}}, false});
}

// The parachute hangs above the figure and moves with it until it is let go.
SceneObject& BuildParachute(SceneObject& figure) {
    SceneObject& chute = Child(figure, "Parashut", {0, 3.4f, 0});
    AddMesh(chute, MeshKind::Sphere, {3.4f, 1.3f, 3.4f}, kCanopyRed);
    MeshChild(chute, "Stripe", MeshKind::Sphere, {2.2f, 1.36f, 3.45f}, kCanopyWhite, {0, 0.01f, 0});
    MeshChild(chute, "Vent", MeshKind::Cylinder, {0.5f, 0.05f, 0.5f}, kCanopyRed, {0, 0.66f, 0});
    for (int side = 0; side < 4; ++side) {
        const float x = side % 2 ? 1.2f : -1.2f, z = side < 2 ? 1.2f : -1.2f;
        const Quat lean = Tilt({z, 0, -x}, 20);
        MeshChild(chute, "Cord", MeshKind::Cylinder, {0.04f, 0.85f, 0.04f}, palette::kFencePaint, {x * 0.6f, -1.0f, z * 0.6f}, lean);
    }
    return chute;
}

// The figure: a body with a trigger volume that reports what it touches, a solid capsule on a
// child (so each touch is reported once), the parachute and the two arms the clips move.
SceneObject& BuildFigure(Scene& scene) {
    SceneObject& figure = scene.CreateObject("Figure");
    figure.transform().SetLocalPosition(SeaTuning::kLaunchSpot);
    Rigidbody& body = AddBody(figure, SeaTuning::kFigureMass, true);
    body.SetUseGravity(false);
    body.drag = SeaTuning::kFigureDrag;
    // The trigger hugs the body and reaches just below the feet, so a figure standing on a
    // deck or on the sand still touches it.
    AddCapsule(figure, 0.5f, 2.1f, 1, {0, 1, 0}, true);
    figure.AddComponent<Cillisi>();

    SceneObject& shape = Child(figure, "FigureShape");
    AddCapsule(shape, 0.4f, 1.9f, 1, {0, 1, 0});
    AddMesh(shape, MeshKind::Capsule, {0.7f, 0.45f, 0.6f}, kSuit, {0, 1.05f, 0});
    MeshChild(shape, "Head", MeshKind::Sphere, {0.5f, 0.5f, 0.5f}, palette::kSkin, {0, 1.78f, 0});
    MeshChild(shape, "Helmet", MeshKind::Sphere, {0.56f, 0.36f, 0.56f}, kHelmet, {0, 1.92f, -0.02f});
    MeshChild(shape, "Goggles", MeshKind::Box, {0.42f, 0.1f, 0.1f}, kIron, {0, 1.82f, 0.22f});
    MeshChild(shape, "Belt", MeshKind::Cylinder, {0.72f, 0.05f, 0.62f}, palette::kBoots, {0, 0.95f, 0});
    for (float x : {-0.16f, 0.16f})
        MeshChild(shape, "Leg", MeshKind::Capsule, {0.22f, 0.2f, 0.22f}, palette::kTrousers, {x, 0.3f, 0});
    SceneObject& armLeft = Child(shape, "ArmLeft", {-0.42f, 1.4f, 0});
    AddMesh(armLeft, MeshKind::Capsule, {0.18f, 0.22f, 0.18f}, kSuit, {0, -0.35f, 0});
    SceneObject& armRight = Child(shape, "ArmRight", {0.42f, 1.4f, 0});
    AddMesh(armRight, MeshKind::Capsule, {0.18f, 0.22f, 0.18f}, kSuit, {0, -0.35f, 0});
    AddFigureAnimation(figure, armLeft, armRight);
    return figure;
}

// A wooden pier out over the water and the cannon at its end, aimed 45 degrees up along z.
SceneObject& BuildPierAndCannon(Scene& scene) {
    SceneObject& pier = scene.CreateObject("Pier");
    pier.transform().SetLocalPosition({0, 1.8f, -7});
    AddMesh(pier, MeshKind::Box, {5, 0.4f, 15}, palette::kWood);
    for (int i = 0; i < 4; ++i)
        for (float x : {-2.2f, 2.2f})
            MeshChild(pier, "Post", MeshKind::Cylinder, {0.4f, 1.6f, 0.4f}, palette::kDarkWood, {x, -1.4f, -6 + i * 4.0f});
    for (int i = 0; i < 7; ++i)
        MeshChild(pier, "Plank", MeshKind::Box, {5.05f, 0.05f, 0.12f}, palette::kDarkWood, {0, 0.21f, -7 + i * 2.2f});

    SceneObject& cannon = scene.CreateObject("Cannon");
    cannon.transform().SetLocalPosition({0, 2, 0});
    MeshChild(cannon, "Carriage", MeshKind::Box, {1.6f, 0.6f, 2.0f}, palette::kDarkWood, {0, 0.3f, -0.6f});
    for (float x : {-0.95f, 0.95f})
        MeshChild(cannon, "Wheel", MeshKind::Cylinder, {1.2f, 0.1f, 1.2f}, palette::kWood, {x, 0.55f, -0.6f},
                  Tilt(Vec3::Forward(), 90));
    SceneObject& barrel = MeshChild(cannon, "Barrel", MeshKind::Cylinder, {1.1f, 1.1f, 1.1f}, kIron, {0, 0.9f, -0.6f},
                                    Tilt(Vec3::Right(), 45));
    MeshChild(barrel, "Muzzle", MeshKind::Cylinder, {1.35f, 0.12f, 1.35f}, Shade(kIron, 0.7f), {0, 1.05f, 0});
    MeshChild(barrel, "Breech", MeshKind::Sphere, {1.15f, 1.15f, 1.15f}, kIron, {0, -1.1f, 0});
    return cannon;
}

// A ship: a hull whose collider reaches from the keel under a swimmer up to the deck.
SceneObject& BuildShip(Scene& scene, std::string name, Vec3 start, Rgba hull, Rgba sail, bool bowToLeft) {
    SceneObject& ship = scene.CreateObject(std::move(name));
    ship.tag = "Ship";
    ship.transform().SetLocalPosition(start);
    const Vec3 size = SeaTuning::kShipHull;
    AddBox(ship, size, {0, 1.2f - size.y / 2, 0});
    const float bow = bowToLeft ? -1.0f : 1.0f;
    AddMesh(ship, MeshKind::Box, {size.x - 2, 2.2f, size.z}, hull, {-bow, 0.0f, 0});
    MeshChild(ship, "Bow", MeshKind::Box, {3.0f, 2.2f, size.z * 0.7f}, hull, {bow * (size.x / 2 - 1.4f), 0, 0},
              Tilt(Vec3::Up(), 45));
    MeshChild(ship, "Deck", MeshKind::Box, {size.x - 1.5f, 0.2f, size.z - 0.4f}, palette::kWood, {0, 1.1f, 0});
    MeshChild(ship, "Cabin", MeshKind::Box, {2.6f, 1.6f, 2.8f}, palette::kFencePaint, {-bow * 3.2f, 2.0f, 0});
    MeshChild(ship, "Roof", MeshKind::Box, {3.0f, 0.2f, 3.2f}, Shade(hull, 0.8f), {-bow * 3.2f, 2.9f, 0});
    MeshChild(ship, "Mast", MeshKind::Cylinder, {0.25f, 3.2f, 0.25f}, palette::kDarkWood, {bow * 0.8f, 4.3f, 0});
    MeshChild(ship, "Sail", MeshKind::Box, {0.12f, 3.8f, 4.0f}, sail, {bow * 1.0f, 4.8f, 0});
    MeshChild(ship, "Flag", MeshKind::Box, {0.05f, 0.5f, 0.9f}, hull, {bow * 0.8f, 7.7f, 0.45f});
    return ship;
}

SceneObject& BuildShark(Scene& scene) {
    SceneObject& shark = scene.CreateObject("Shark");
    shark.tag = "Shark";
    shark.transform().SetLocalPosition(SeaTuning::kSharkStart);
    shark.transform().SetLocalRotation(Tilt(Vec3::Up(), -150));
    AddBox(shark, {1.4f, 1.4f, 4.0f});
    MeshChild(shark, "SharkBody", MeshKind::Capsule, {1.0f, 1.2f, 0.9f}, kSharkGrey, {}, Tilt(Vec3::Right(), 90));
    MeshChild(shark, "Belly", MeshKind::Capsule, {0.8f, 1.0f, 0.5f}, palette::kFencePaint, {0, -0.25f, 0.1f},
              Tilt(Vec3::Right(), 90));
    MeshChild(shark, "Fin", MeshKind::Cone, {0.2f, 1.2f, 0.9f}, Shade(kSharkGrey, 0.8f), {0, 0.95f, -0.2f});
    MeshChild(shark, "Tail", MeshKind::Cone, {0.15f, 1.1f, 0.8f}, Shade(kSharkGrey, 0.8f), {0, 0.2f, -2.3f},
              Tilt(Vec3::Right(), -60));
    for (float x : {-0.35f, 0.35f})
        MeshChild(shark, "Eye", MeshKind::Sphere, {0.12f, 0.12f, 0.12f}, palette::kEye, {x, 0.15f, 1.5f});
    return shark;
}

// The water is a trigger the figure sinks into; its origin is at the surface, so a swimmer's
// head stays above it.
void BuildSea(Scene& scene) {
    SceneObject& water = scene.CreateObject("Water");
    water.tag = "Water";
    const float length = SeaTuning::kShoreStart + 20;
    water.transform().SetLocalPosition({0, 0, SeaTuning::kShoreStart - length / 2});
    AddBox(water, {240, 1, length}, {0, -0.5f, 0}, true);
    AddMesh(water, MeshKind::Plane, {24, 1, length / 10}, kSea).castShadows = false;
    SceneObject& open = scene.CreateObject("OpenSea");
    open.transform().SetLocalPosition({0, -0.08f, 60});
    AddMesh(open, MeshKind::Plane, {80, 1, 80}, kDeepSea).castShadows = false;
}

// The shore: its origin stands kSettleDepth above its surface, so a figure settled on it
// stands on the sand.
void BuildShore(Scene& scene) {
    SceneObject& shore = scene.CreateObject("Shore");
    shore.tag = "Ground";
    const float depth = 60;
    shore.transform().SetLocalPosition({0, SeaTuning::kShoreSurface + kSettleDepth, SeaTuning::kShoreStart + depth / 2});
    const Vec3 size{240, 2, depth};
    const Vec3 centre{0, -kSettleDepth - size.y / 2, 0};
    AddBox(shore, size, centre);
    AddMesh(shore, MeshKind::Box, size, palette::kGrass, centre);
    MeshChild(shore, "Beach", MeshKind::Box, {240, 2.02f, 6}, kSand, {0, centre.y, -depth / 2 + 3});
    for (int i = 0; i < 7; ++i) {
        const float x = -30 + i * 10.0f + (i % 2 ? 3.0f : -2.0f), z = -depth / 2 + 14 + (i % 3) * 6.0f;
        SceneObject& palm = Child(shore, "Palm", {x, -kSettleDepth, z});
        MeshChild(palm, "Trunk", MeshKind::Cylinder, {0.5f, 2.4f, 0.5f}, palette::kWood, {0, 2.4f, 0}, Tilt(Vec3::Forward(), 6));
        MeshChild(palm, "Crown", MeshKind::Sphere, {3.2f, 1.2f, 3.2f}, palette::kLeaf, {0.4f, 5.0f, 0});
    }
    for (float x : {-14.0f, 18.0f}) {
        SceneObject& hut = Child(shore, "Hut", {x, -kSettleDepth, 10});
        MeshChild(hut, "Walls", MeshKind::Box, {4, 3, 4}, palette::kHay, {0, 1.5f, 0});
        MeshChild(hut, "Roof", MeshKind::Cone, {5.6f, 2.2f, 5.6f}, palette::kClay, {0, 4.1f, 0});
    }
}

// Fence pieces stand on the shore across the line of fire; each is tagged "Fence" and breaks
// loose (gets its own body) when the figure touches it.
void BuildFence(Scene& scene) {
    SceneObject& fence = scene.CreateObject("FenceLine");
    fence.transform().SetLocalPosition({0, SeaTuning::kShoreSurface, SeaTuning::kFenceZ});
    for (int i = -6; i <= 6; ++i) {
        SceneObject& piece = Child(fence, "FencePiece", {i * 1.1f, 0, 0});
        piece.tag = "Fence";
        AddBox(piece, {1.0f, 2.2f, 0.3f}, {0, 1.1f, 0});
        AddMesh(piece, MeshKind::Box, {0.3f, 2.0f, 0.2f}, palette::kFencePaint, {0, 1.0f, 0});
        MeshChild(piece, "Tip", MeshKind::Cone, {0.32f, 0.3f, 0.22f}, palette::kFencePaint, {0, 2.15f, 0});
        MeshChild(piece, "Rail", MeshKind::Box, {1.1f, 0.16f, 0.08f}, Shade(palette::kFencePaint, 0.9f), {0, 1.4f, -0.14f});
        MeshChild(piece, "Rail", MeshKind::Box, {1.1f, 0.16f, 0.08f}, Shade(palette::kFencePaint, 0.9f), {0, 0.6f, -0.14f});
    }
}

// Sun and clouds hang on a sky that turns slowly about its own z axis.
void BuildSky(Scene& scene) {
    SceneObject& sky = scene.CreateObject("Sky");
    // The clouds hang near enough to keep their white; the sun stands far back in the haze.
    sky.transform().SetLocalPosition({0, 0, 90});
    SkyRotate& spin = sky.AddComponent<SkyRotate>();
    spin.rotate = true;
    spin.rotateSpeed = 1.5f;
    MeshChild(sky, "Sun", MeshKind::Sphere, {16, 16, 1}, kSun, {-45, 62, 110}).GetComponent<MeshRenderer>()->castShadows = false;
    const Vec3 clouds[] = {{-30, 20, 0}, {-8, 30, 10}, {20, 24, -10}, {40, 16, 0}, {5, 37, 20}, {-45, 33, 10}, {30, 35, 5}};
    for (const Vec3& at : clouds) {
        SceneObject& cloud = Child(sky, "Cloud", at);
        cloud.transform().SetLocalScale(Vec3::One() * 0.6f);
        AddMesh(cloud, MeshKind::Sphere, {22, 7, 6}, kCloud).castShadows = false;
        MeshChild(cloud, "Puff", MeshKind::Sphere, {12, 8, 6}, kCloud, {-5, 3, 0}).GetComponent<MeshRenderer>()->castShadows = false;
        MeshChild(cloud, "Puff", MeshKind::Sphere, {10, 6, 6}, kCloud, {6, 2.5f, 0}).GetComponent<MeshRenderer>()->castShadows = false;
    }
}

ParticleEffect& BuildEffectTemplate(Scene& scene, std::string name, ParticleKind kind, Rgba colour) {
    SceneObject& effect = scene.CreateTemplate(std::move(name));
    ParticleEffect& particles = effect.AddComponent<ParticleEffect>();
    particles.kind = kind;
    particles.startColor = colour;
    particles.playOnCreate = true;
    particles.rate = 80;
    effect.AddComponent<EffectLifetime>();
    return particles;
}

SceneObject& BuildPanel(Scene& scene, std::string name, std::string title, std::string line, Rgba colour) {
    SceneObject& panel = scene.CreateObject(std::move(name));
    panel.transform().SetLocalPosition({540, 1080, 0});
    AddImage(panel, ImageShape::Panel, colour, {860, 460});
    SceneObject& heading = Child(panel, "Title", {0, 80, 0});
    AddText(heading, std::move(title), 120, {800, 160});
    SceneObject& sub = Child(panel, "Line", {0, -90, 0});
    AddText(sub, std::move(line), 48, {800, 80});
    return panel;
}

}  // namespace

void BuildSeaShotScene(Scene& scene) {
    BuildSky(scene);
    BuildSea(scene);
    BuildShore(scene);
    BuildFence(scene);
    SceneObject& cannon = BuildPierAndCannon(scene);
    SceneObject& figure = BuildFigure(scene);
    SceneObject& chute = BuildParachute(figure);
    ParachuteDrag& canopy = chute.AddComponent<ParachuteDrag>();
    canopy.body = figure.GetComponent<Rigidbody>();
    canopy.openDrag = SeaTuning::kParachuteDrag;

    SceneObject& ship = BuildShip(scene, "Ship", SeaTuning::kShipStart, {0.75f, 0.2f, 0.2f}, palette::kFencePaint, false);
    SceneObject& ship2 = BuildShip(scene, "Ship2", SeaTuning::kShip2Start, {0.2f, 0.4f, 0.75f}, {0.98f, 0.9f, 0.6f}, false);
    SceneObject& ship3 = BuildShip(scene, "Ship3", SeaTuning::kShip3Start, {0.2f, 0.55f, 0.35f}, palette::kFencePaint, true);
    SceneObject& shark = BuildShark(scene);

    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    const Vec3 eye = SeaTuning::kLaunchSpot + SeaTuning::kCameraOffset;
    Camera& lens = AddCamera(camera, eye, SeaTuning::kCameraLook);
    lens.fieldOfView = 62;
    lens.farPlane = 600;
    camera.AddComponent<CameraMove>().player = &figure;
    camera.AddComponent<SmoothFollow>().target = &figure;

    SceneObject& smoke = Child(cannon, "LaunchSmoke", {0, 1.9f, 0.6f});
    ParticleEffect& launch = smoke.AddComponent<ParticleEffect>();
    launch.kind = ParticleKind::Smoke;
    launch.startColor = {0.85f, 0.85f, 0.85f};
    launch.rate = 60;
    smoke.AddComponent<EffectLifetime>().removeSeconds = 0;
    ParticleEffect& splash = BuildEffectTemplate(scene, "Splash", ParticleKind::Splash, {0.85f, 0.95f, 1});
    ParticleEffect& blood = BuildEffectTemplate(scene, "Blood", ParticleKind::Blood, {0.8f, 0.05f, 0.08f});

    // The screen: the gauge at the bottom, a hint at the top, the panels and the restart button.
    SceneObject& gaugeBack = scene.CreateObject("GaugeBack");
    gaugeBack.transform().SetLocalPosition({540, 280, 0});
    AddImage(gaugeBack, ImageShape::Circle, palette::kPanel, {300, 300, 0.5f, 0});
    SceneObject& gauge = scene.CreateObject("PowerGauge");
    gauge.transform().SetLocalPosition({540, 280, 0});
    Image& fill = AddImage(gauge, ImageShape::Circle, palette::kGold, {260, 260, 0.5f, 0});
    fill.fillAmount = 0;
    SceneObject& gaugeLabel = scene.CreateObject("GaugeLabel");
    gaugeLabel.transform().SetLocalPosition({540, 90, 0});
    AddText(gaugeLabel, Tr("sea.power"), 44, {400, 70, 0.5f, 0});
    SceneObject& hint = scene.CreateObject("Hint");
    hint.transform().SetLocalPosition({540, 1840, 0});
    AddText(hint, Tr("sea.hint"), 38, {1000, 70, 0.5f, 1});

    SceneObject& winPanel = BuildPanel(scene, "WinPanel", Tr("sea.win"), Tr("sea.winLine"), kWinPanel);
    SceneObject& losePanel = BuildPanel(scene, "LosePanel", Tr("sea.lose"), Tr("sea.loseLine"), kLosePanel);

    SceneObject& game = scene.CreateObject("Fire");
    game.transform().SetLocalPosition(cannon.transform().LocalPosition());
    Fire& fire = game.AddComponent<Fire>();
    fire.player = &figure;
    fire.image = &fill;
    fire.particleSystem = &launch;
    fire.particleSplash = &splash;
    fire.fxBlood = &blood;
    fire.parashut = &chute;
    fire.WinPanel = &winPanel;
    fire.LosePanel = &losePanel;
    fire.ship = &ship;
    fire.ship2 = &ship2;
    fire.ship3 = &ship3;
    fire.shark = &shark;
    fire.speed = SeaTuning::kShipSpeed;

    // Under the hint: the way back at the top left, the restart at the top right beside the
    // pause button. 140 reference pixels high: 46 CSS pixels on a 360-pixel phone. A tap on
    // either is not a shot.
    SceneObject& restart = scene.CreateObject("RestartButton");
    restart.transform().SetLocalPosition({814, 1704, 0});
    Button& button = AddButton(restart, Tr("sea.restart"), palette::kButtonCalm, {200, 140, 1, 1});
    button.claimsPointer = true;
    button.onClick = CallOn(fire, &Fire::Restart);
    SceneObject& back = scene.CreateObject(kSeaBackButton);
    back.transform().SetLocalPosition({190, 1704, 0});
    Button& backButton = AddButton(back, Tr("sea.mainMenu"), palette::kButtonCalm, {300, 140, 0, 1});
    backButton.claimsPointer = true;
    backButton.onClick = [] { Runtime::Current().LoadScene(kStartSceneName); };
}

}  // namespace tiltyard::content
