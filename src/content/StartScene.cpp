#include "content/StartScene.h"

#include "content/GameContent.h"

#include <string>

#include "content/RiderAnimations.h"
#include "content/RiderTemplates.h"
#include "content/Shapes.h"
#include "content/SoundToggles.h"
#include "effects/PlayerName.h"
#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/audio/MusicLoop.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLabel.h"
#include "content/Palette.h"
#include "engine/Settings.h"
#include "engine/ui/ScreenPlacement.h"
#include "hud/PanelController.h"
#include "hud/SettingToggle.h"
#include "hud/StartSceneControll.h"
#include "services/AppsFlyerStarter.h"

namespace tiltyard::content {

static_assert(kNameCharacterLimit == static_cast<int>(kPlayerNameCharacters), "the field takes what a label shows");
namespace {
constexpr Rgba kGrass{0.45f, 0.75f, 0.35f};
constexpr Rgba kPanel{0.12f, 0.16f, 0.28f, 0.92f};
constexpr Rgba kTab = palette::kButtonCalm;
// On a wide screen the menu stands left of the mount and the name and play buttons right of
// it, each column its distance from its edge of the screen.
constexpr float kMenuWidth = 780, kColumnMargin = 24;

void PlaceWhenWide(SceneObject& o, ScreenPlacement::Side side, float fromEdge) {
    ScreenPlacement& place = o.AddComponent<ScreenPlacement>();
    place.tall = o.transform().LocalPosition();
    place.wide = {fromEdge, place.tall.y, 0};
    place.wideSide = side;
}

// The player's own mount, as it rides in the arena, side-on to the camera;
// "Eat_b" lowers its head to graze.
Animator& BuildMount(Scene& scene) {
    SceneObject& mount = scene.CreateObject("Mount");
    constexpr float kShowScale = 1.0f;
    // The mount's root rides one unit up, so its feet stand on the grass at 0.
    mount.transform().SetLocalPosition({0, kShowScale, 0});
    mount.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Up(), -70));
    mount.transform().SetLocalScale(Vec3::One() * kShowScale);
    // The player's rider colour in the arena.
    const RiderLook look{"Mount", palette::RiderColour(GameSettings().GetInt(palette::kPaletteSetting), 0), MountBreed::White};
    return AddMountAnimator(mount, BuildMountModel(mount, look));
}

TextLabel& ScreenText(Scene& scene, const char* name, SceneObject* parent, Vec3 at, std::string text, float fontSize,
                      WidgetRect rect) {
    SceneObject& o = scene.CreateObject(name, parent);
    o.transform().SetLocalPosition(at);
    return AddText(o, std::move(text), fontSize, rect);
}

Button& ScreenButton(Scene& scene, const char* name, Vec3 at, std::string label, Rgba color, WidgetRect rect) {
    SceneObject& o = scene.CreateObject(name);
    o.transform().SetLocalPosition(at);
    return AddButton(o, std::move(label), color, rect);
}

// One tab: its page (a panel with a line of text) and the button that shows it.
SceneObject& Tab(Scene& scene, const char* page, const char* button, float buttonX, const char* title, const char* text,
                 Button*& tabButton) {
    const WidgetRect top{kMenuWidth, 300, 0.5f, 1};
    SceneObject& panel = scene.CreateObject(page);
    panel.transform().SetLocalPosition({540, 1480, 0});
    AddImage(panel, ImageShape::Panel, kPanel, top);
    ScreenText(scene, "Heading", &panel, {0, 90, 0}, title, 52, {kMenuWidth - 60, 80, 0.5f, 1});
    ScreenText(scene, "Text", &panel, {0, -30, 0}, text, 40, {kMenuWidth - 60, 160, 0.5f, 1}).wrap = true;
    PlaceWhenWide(panel, ScreenPlacement::Side::Left, kColumnMargin + kMenuWidth / 2);
    tabButton = &ScreenButton(scene, button, {buttonX, 1695, 0}, title, kTab, {240, 100, 0.5f, 1});
    PlaceWhenWide(tabButton->Object(), ScreenPlacement::Side::Left, kColumnMargin + kMenuWidth / 2 + (buttonX - 540));
    return panel;
}
}  // namespace

void BuildStartScene(Scene& scene) {
    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    // Far enough back that the mount and the name above it fit between the panel and the field.
    camera.transform().SetLocalPosition({0, 2.3f, -9});
    camera.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Right(), 6));
    camera.AddComponent<Camera>();

    SceneObject& ground = scene.CreateObject("Ground");
    ground.tag = "Ground";
    AddMesh(ground, MeshKind::Plane, {4, 1, 4}, kGrass);

    Animator& mount = BuildMount(scene);

    SceneObject& nameHolder = scene.CreateObject("NameLabel");
    nameHolder.transform().SetLocalPosition({0, 2.8f, 0});
    TextLabel& name = nameHolder.AddComponent<TextLabel>();
    name.inWorld = true;
    name.fontSize = 50;

    ScreenText(scene, "Title", nullptr, {540, 1820, 0}, "TILTYARD", 96, {900, 120, 0.5f, 1});

    SceneObject& fieldObject = scene.CreateObject("NameField");
    fieldObject.transform().SetLocalPosition({540, 700, 0});
    InputField& field = fieldObject.AddComponent<InputField>();
    field.characterLimit = kNameCharacterLimit;
    field.rect = {600, 120, 0.5f, 0};
    // Only lends the field its colour; the field draws its own text.
    TextLabel& typed = fieldObject.AddComponent<TextLabel>();
    typed.SetEnabled(false);
    field.textComponent = &typed;

    Button& roll = ScreenButton(scene, "RollButton", {540, 550, 0}, "Roll a name", kTab, {420, 110, 0.5f, 0});
    Button& play = ScreenButton(scene, "PlayButton", {540, 300, 0}, "PLAY", palette::kButton, {520, 160, 0.5f, 0});
    // The name column is as wide as the field, its widest widget.
    const float nameColumn = kColumnMargin + field.rect.width / 2;
    PlaceWhenWide(fieldObject, ScreenPlacement::Side::Right, nameColumn);
    PlaceWhenWide(roll.Object(), ScreenPlacement::Side::Right, nameColumn);
    PlaceWhenWide(play.Object(), ScreenPlacement::Side::Right, nameColumn);

    // The colour choice for the arena's riders, in the bottom left corner.
    Button& colours = ScreenButton(scene, "PaletteButton", {180, 70, 0}, "", kTab, {320, 90, 0, 0});
    SettingToggle& palettes = colours.Object().AddComponent<SettingToggle>();
    palettes.key = palette::kPaletteSetting;
    palettes.labels = {"Colours: standard", "Colours: colour-blind"};
    palettes.button = &colours;
    colours.onClick = CallOn(palettes, &SettingToggle::Next);

    Button* horseTab = nullptr;
    Button* speedTab = nullptr;
    Button* spearTab = nullptr;
    SceneObject& horsePage = Tab(scene, "HorsePanel", "HorseTab", 280, "Mount",
                                 "Hold a finger down and steer. Your mount goes where the stick points.", horseTab);
    SceneObject& speedPage = Tab(scene, "SpeedPanel", "SpeedTab", 540, "Speed",
                                 "Ride through fences and crates. Every smash makes you faster.", speedTab);
    SceneObject& spearPage = Tab(scene, "SpearPanel", "SpearTab", 800, "Lance",
                                 "Lift your finger to charge. Each knock-out can grow your lance.", spearTab);

    SceneObject& menu = scene.CreateObject("Menu");
    PanelController& tabs = menu.AddComponent<PanelController>();
    tabs.horsePanel = &horsePage;
    tabs.speedPanel = &speedPage;
    tabs.spearPanel = &spearPage;
    tabs.horseTab = horseTab;
    tabs.speedTab = speedTab;
    tabs.spearTab = spearTab;
    horseTab->onClick = CallOn(tabs, &PanelController::ChoseHorse);
    speedTab->onClick = CallOn(tabs, &PanelController::ChoseSpeed);
    spearTab->onClick = CallOn(tabs, &PanelController::ChoseSpear);

    SceneObject& controllerObject = scene.CreateObject("StartScene");
    StartSceneControll& controller = controllerObject.AddComponent<StartSceneControll>();
    controller.SetSceneReferences(&mount, &name, &field, &roll);
    controller.tutorialScene = kTutorialSceneName;
    controller.arenaScene = kArenaSceneName;
    roll.onClick = CallOn(controller, &StartSceneControll::NewName);
    play.onClick = CallOn(controller, &StartSceneControll::Play);

    AddSoundToggles(scene, {125, 1875, 0});
    scene.CreateObject("Music").AddComponent<MusicLoop>().loop = "music_start";

    // The object the attribution service addresses its callbacks to.
    scene.CreateObject(AppsFlyerStarter::kCallbackObject).AddComponent<AppsFlyerStarter>();
}

}  // namespace tiltyard::content
