#include "content/StartScene.h"

#include "content/GameContent.h"
#include "content/Modes.h"

#include <cctype>
#include <string>
#include <vector>

#include "content/RiderAnimations.h"
#include "content/RiderLooks.h"
#include "content/RiderTemplates.h"
#include "content/SeaShotScene.h"
#include "content/Shapes.h"
#include "content/SoundToggles.h"
#include "effects/PlayerName.h"
#include "engine/Animator.h"
#include "engine/Runtime.h"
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
#include "engine/Texts.h"

namespace tiltyard::content {

static_assert(kNameCharacterLimit == static_cast<int>(kPlayerNameCharacters), "the field takes what a label shows");
namespace {
constexpr Rgba kGrass{0.45f, 0.75f, 0.35f};
constexpr Rgba kPanel{0.12f, 0.16f, 0.28f, 0.92f};
constexpr Rgba kTab = palette::kButtonCalm;
// On a wide screen the menu stands left of the mount and the name and play buttons right of
// it, each column its distance from its edge of the screen. Both columns are as wide, so the
// mount in the middle of the screen stays in the middle of the gap; on a 4:3 window (1440
// reference pixels across) that gap still holds the mount and its longest name.
constexpr float kMenuWidth = 470, kColumnMargin = 24;
constexpr float kTallPageWidth = 900, kWidePageWidth = 680;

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
    RiderLook look{"Mount", palette::RiderColour(GameSettings().GetInt(palette::kPaletteSetting), 0), MountBreed::White};
    WithPlayerLooks(look);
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

// Every touch target is at least 132 reference pixels each way: 44 CSS pixels on a 360-pixel
// wide phone, whose 1080 reference pixels are 360 CSS pixels.
constexpr float kTouch = 132;

// One tab: its page (a panel with a heading and a text) and the button that shows it.
struct TabPage {
    SceneObject* panel = nullptr;
    TextLabel* text = nullptr;
    Button* tab = nullptr;
};
TabPage Tab(Scene& scene, const char* page, const char* button, float buttonX, const std::string& title, const char* text, float textSize) {
    // Tall enough for four wrapped lines of help at a phone's smallest text size.
    constexpr float kPanelY = 1410, kPanelHeight = 400;
    TabPage t;
    SceneObject& panel = scene.CreateObject(page);
    panel.transform().SetLocalPosition({540, kPanelY, 0});
    AddImage(panel, ImageShape::Panel, kPanel, {kMenuWidth, kPanelHeight, 0.5f, 1});
    ScreenText(scene, "Heading", &panel, {0, 163, 0}, title, 44, {kMenuWidth - 60, 60, 0.5f, 1});
    // Between the heading and the page's buttons.
    t.text = &ScreenText(scene, "Text", &panel, {0, 35, 0}, text, textSize, {kMenuWidth - 50, 190, 0.5f, 1});
    t.text->wrap = true;
    PlaceWhenWide(panel, ScreenPlacement::Side::Left, kColumnMargin + kMenuWidth / 2);
    // Upright, nothing stands beside the page, and a phone on its side has room between it and
    // the mount: there the page is wider, so its words keep to a readable size in every language.
    panel.GetComponent<ScreenPlacement>()->tallWiden = kTallPageWidth - kMenuWidth;
    panel.GetComponent<ScreenPlacement>()->wideWiden = kWidePageWidth - kMenuWidth;
    t.tab = &ScreenButton(scene, button, {buttonX, 1690, 0}, title, kTab, {150, kTouch, 0.5f, 1});
    PlaceWhenWide(t.tab->Object(), ScreenPlacement::Side::Left, kColumnMargin + kMenuWidth / 2 + (buttonX - 540));
    t.panel = &panel;
    return t;
}

// A mode's name as its button shows it, in the player's language: the text "mode.keepHalf" for
// "Keep half"; the name itself stays the scene's and the command line's.
std::string ModeLabel(const std::string& name) {
    std::string id = "mode.";
    bool upper = false;
    for (char c : name) {
        if (c == ' ') {
            upper = true;
            continue;
        }
        const bool first = id.size() == 5;
        id += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : first ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return HasText(id) ? Tr(id) : name;
}

// "Modes": a button beside the tabs that opens a page with one button per mode
// of the list of modes; each plays its mode.
void BuildModesChoice(Scene& scene) {
    std::vector<const ModeEntry*> modes;
    for (const ModeEntry& mode : Modes())
        if (mode.choosable) modes.push_back(&mode);
    constexpr float kRow = kTouch + 16;
    const float height = 90 + kRow * static_cast<float>(modes.size());
    SceneObject& page = scene.CreateObject("ModesPanel");
    page.transform().SetLocalPosition({540, 1250, 0});
    AddImage(page, ImageShape::Panel, kPanel, {kMenuWidth, height, 0.5f, 0.5f});
    ScreenText(scene, "Heading", &page, {0, height / 2 - 50, 0}, Tr("menu.modes"), 44, {kMenuWidth - 60, 60, 0.5f, 0.5f});
    for (std::size_t i = 0; i < modes.size(); ++i) {
        SceneObject& o = scene.CreateObject("ModeButton", &page);
        o.transform().SetLocalPosition({0, height / 2 - 90 - kRow * (static_cast<float>(i) + 0.5f), 0});
        Button& play = AddButton(o, ModeLabel(modes[i]->name), palette::kButton, {kMenuWidth - 40, kTouch, 0.5f, 0.5f});
        const std::string name = modes[i]->name;
        play.onClick = [name] { Runtime::Current().LoadScene(name); };
    }
    PlaceWhenWide(page, ScreenPlacement::Side::Right, kColumnMargin + kMenuWidth / 2);
    page.SetActive(false);
    Button& open = ScreenButton(scene, "ModesButton", {900, 1690, 0}, Tr("menu.modes"), kTab, {200, kTouch, 0.5f, 1});
    PlaceWhenWide(open.Object(), ScreenPlacement::Side::Right, kColumnMargin + 100);
    const ObjectRef shown(&page);
    open.onClick = [shown] {
        if (SceneObject* p = shown.Get()) p->SetActive(!p->activeSelf());
    };
}

// A button on a tab's page, below its text.
Button& PageButton(Scene& scene, SceneObject& page, const char* name, float x, float width) {
    SceneObject& o = scene.CreateObject(name, &page);
    o.transform().SetLocalPosition({x, -130, 0});
    return AddButton(o, "", palette::kButton, {width, kTouch, 0.5f, 1});
}
}  // namespace

void BuildStartScene(Scene& scene) {
    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    // Far enough back that the mount and the name above it fit between the panel and the field.
    camera.transform().SetLocalPosition({0, 2.7f, -11});
    camera.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Right(), 4));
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

    // Right of the three switches in the top-left corner.
    ScreenText(scene, "Title", nullptr, {865, 1846, 0}, Tr("menu.title"), 72, {400, 110, 0.5f, 1});

    SceneObject& fieldObject = scene.CreateObject("NameField");
    fieldObject.transform().SetLocalPosition({540, 700, 0});
    InputField& field = fieldObject.AddComponent<InputField>();
    field.characterLimit = kNameCharacterLimit;
    // Cleaned before it is counted: a pasted escape sequence neither cuts the name short nor
    // lets it through too long.
    field.clean = WithoutControls;
    field.rect = {kMenuWidth, kTouch, 0.5f, 0};
    // Only lends the field its colour; the field draws its own text.
    TextLabel& typed = fieldObject.AddComponent<TextLabel>();
    typed.SetEnabled(false);
    field.textComponent = &typed;

    Button& roll = ScreenButton(scene, "RollButton", {540, 550, 0}, Tr("menu.rollName"), kTab, {420, kTouch, 0.5f, 0});
    // For a returning player, where the roll button stands on a first launch.
    Button& editName = ScreenButton(scene, "EditNameButton", {540, 550, 0}, Tr("menu.changeName"), kTab, {420, kTouch, 0.5f, 0});
    Button& play = ScreenButton(scene, "PlayButton", {540, 330, 0}, Tr("menu.play"), palette::kButton, {kMenuWidth, 160, 0.5f, 0});
    // The name column is as wide as the field, its widest widget.
    const float nameColumn = kColumnMargin + field.rect.width / 2;
    PlaceWhenWide(fieldObject, ScreenPlacement::Side::Right, nameColumn);
    PlaceWhenWide(roll.Object(), ScreenPlacement::Side::Right, nameColumn);
    PlaceWhenWide(editName.Object(), ScreenPlacement::Side::Right, nameColumn);
    PlaceWhenWide(play.Object(), ScreenPlacement::Side::Right, nameColumn);

    // The bottom row: the colour choice for the arena's riders, the daily challenge, the sea game.
    constexpr float kRowY = 86;
    Button& colours = ScreenButton(scene, "PaletteButton", {185, kRowY, 0}, "", kTab, {330, kTouch, 0, 0});
    PlaceWhenWide(colours.Object(), ScreenPlacement::Side::Left, kColumnMargin + 165);
    colours.rect.anchorX = 0.5f;
    SettingToggle& palettes = colours.Object().AddComponent<SettingToggle>();
    palettes.key = palette::kPaletteSetting;
    palettes.labels = {Tr("menu.colours.standard"), Tr("menu.colours.colourBlind")};
    palettes.button = &colours;
    colours.onClick = CallOn(palettes, &SettingToggle::Next);
    Button& daily = ScreenButton(scene, "DailyButton", {540, kRowY, 0}, Tr("menu.daily"), palette::kButton, {340, kTouch, 0.5f, 0});
    Button& sea = ScreenButton(scene, "SeaShotButton", {885, kRowY, 0}, Tr("menu.seaShot"), kTab, {330, kTouch, 0.5f, 0});
    PlaceWhenWide(sea.Object(), ScreenPlacement::Side::Right, kColumnMargin + 165);
    PlaceWhenWide(daily.Object(), ScreenPlacement::Side::Right, kColumnMargin + 330 + 20 + 170);

    const TabPage horse = Tab(scene, "HorsePanel", "HorseTab", 380, Tr("menu.tab.mount"), "", 32);
    const TabPage speed = Tab(scene, "SpeedPanel", "SpeedTab", 540, Tr("menu.tab.speed"), "", 28);
    // The records fill the page: it has no button.
    speed.text->Object().transform().SetLocalPosition({0, -30, 0});
    speed.text->rect.height = 290;
    const TabPage spear = Tab(scene, "SpearPanel", "SpearTab", 700, Tr("menu.tab.lance"), "", 32);
    Button& coat = PageButton(scene, *horse.panel, "CoatButton", 0, 440);
    Button& lanceColour = PageButton(scene, *spear.panel, "LanceColourButton", -117, 214);
    Button& pennant = PageButton(scene, *spear.panel, "PennantButton", 117, 214);

    SceneObject& menu = scene.CreateObject("Menu");
    PanelController& tabs = menu.AddComponent<PanelController>();
    tabs.horsePanel = horse.panel;
    tabs.speedPanel = speed.panel;
    tabs.spearPanel = spear.panel;
    tabs.horseTab = horse.tab;
    tabs.speedTab = speed.tab;
    tabs.spearTab = spear.tab;
    horse.tab->onClick = CallOn(tabs, &PanelController::ChoseHorse);
    speed.tab->onClick = CallOn(tabs, &PanelController::ChoseSpeed);
    spear.tab->onClick = CallOn(tabs, &PanelController::ChoseSpear);

    SceneObject& controllerObject = scene.CreateObject("StartScene");
    StartSceneControll& controller = controllerObject.AddComponent<StartSceneControll>();
    controller.SetSceneReferences(&mount, &name, &field, &roll);
    controller.recordsText = speed.text;
    controller.mountText = horse.text;
    controller.lanceText = spear.text;
    controller.editNameButton = &editName;
    controller.coatButton = &coat;
    controller.lanceButton = &lanceColour;
    controller.pennantButton = &pennant;
    controller.dailyButton = &daily;
    // A new coat: the shown mount is built again in it, where it stood, grazing.
    controller.looksChanged = [&scene, &controller]() {
        if (SceneObject* old = scene.Find("Mount")) scene.Destroy(*old);
        Animator& fresh = BuildMount(scene);
        fresh.SetFloat("Speed_f", 0);
        fresh.SetBool("Eat_b", true);
        controller.SetMount(&fresh);
    };
    controller.tutorialScene = kTutorialSceneName;
    controller.arenaScene = kArenaSceneName;
    controller.seaShotScene = kSeaShotSceneName;
    roll.onClick = CallOn(controller, &StartSceneControll::NewName);
    play.onClick = CallOn(controller, &StartSceneControll::Play);
    editName.onClick = CallOn(controller, &StartSceneControll::EditName);
    daily.onClick = CallOn(controller, &StartSceneControll::Daily);
    sea.onClick = CallOn(controller, &StartSceneControll::SeaShot);
    coat.onClick = CallOn(controller, &StartSceneControll::NextCoat);
    lanceColour.onClick = CallOn(controller, &StartSceneControll::NextLanceColour);
    pennant.onClick = CallOn(controller, &StartSceneControll::NextPennant);

    BuildModesChoice(scene);

    // The rules on one screen, over the middle, for a newcomer on the way to the day's match.
    SceneObject& card = scene.CreateObject("RulesCard");
    card.transform().SetLocalPosition({540, 960, 0});
    AddImage(card, ImageShape::Panel, Rgba(0.1f, 0.13f, 0.22f, 0.97f), {1000, 800, 0.5f, 0.5f});
    ScreenText(scene, "RulesTitle", &card, {0, 320, 0}, Tr("rules.title"), 56, {900, 80, 0.5f, 0.5f}).color = palette::kGold;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "RulesLine" + std::to_string(i);
        TextLabel& line = ScreenText(scene, name.c_str(), &card, {0, 200 - 112 * static_cast<float>(i), 0}, Tr("rules." + std::to_string(i + 1)),
                                     40, {900, 100, 0.5f, 0.5f});
        line.wrap = true;
    }
    SceneObject& rideObject = scene.CreateObject(kRulesButton, &card);
    rideObject.transform().SetLocalPosition({0, -300, 0});
    Button& ride = AddButton(rideObject, Tr("rules.ride"), palette::kButton, {640, kTouch, 0.5f, 0.5f});
    ride.onClick = CallOn(controller, &StartSceneControll::RideDaily);
    controller.rulesCard = &card;
    card.SetActive(false);

    AddSoundToggles(scene, {130, 1846, 0});
    scene.CreateObject("Music").AddComponent<MusicLoop>().loop = "music_start";

    // The object the attribution service addresses its callbacks to.
    scene.CreateObject(AppsFlyerStarter::kCallbackObject).AddComponent<AppsFlyerStarter>();
}

}  // namespace tiltyard::content
