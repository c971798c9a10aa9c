/*
 * Builds the pause panel and, on request, the on-screen button that opens it. A row helper stacks
 * the buttons downwards, then the PausePanel component receives the switches and the click
 * handlers are bound to it. The finished panel is deactivated and handed to the scene.
 * WithPausePanel wraps a scene's builder so that this happens after the scene's own objects exist.
 */
#include "content/PauseMenu.h"

#include "content/GameContent.h"

#include <utility>

#include "content/Palette.h"
#include "content/Shapes.h"
#include "engine/ui/Image.h"
#include "hud/IndicatorPanel.h"
#include "hud/PausePanel.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {
using namespace palette;

constexpr Rgba kDim{0.03f, 0.04f, 0.08f, 0.55f};
// 136 reference pixels are 45 CSS pixels on a 360-pixel phone: a finger's width.
constexpr WidgetRect kPanelButton{600, 136};
// Leaves a gap of 12 between buttons 136 high.
constexpr float kRowStep = 148;
constexpr float kCentreX = 540, kCentreY = 960;
// Fits six rows: the first is centred at 1280 and the sixth at 540, whose lower edge, 472, clears
// the board's bottom at 440. A seventh row would run over it.
constexpr float kBoardHeight = 1040;

// Top right, under the countdown and the goal (which end 130 reference pixels below the top).
constexpr float kPauseSize = 140;
constexpr Vec3 kPauseAt{1000, 1704, 0};
constexpr Rgba kPauseFace{0.12f, 0.17f, 0.26f, 0.85f};

// Takes y in screen coordinates and subtracts the panel's own centre, since the child's position
// is relative to the panel: the title's 1420 becomes 460.
SceneObject& Widget(Scene& scene, const char* name, float y, SceneObject& panel) {
    SceneObject& o = scene.CreateObject(name, &panel);
    o.transform().SetLocalPosition(Vec3{0, y - kCentreY, 0});
    return o;
}

void BuildPauseButton(Scene& scene) {
    SceneObject& o = scene.CreateObject(kPauseButton);
    o.transform().SetLocalPosition(kPauseAt);
    Button& button = AddButton(o, "", kPauseFace, {kPauseSize, kPauseSize, 1, 1});
    button.claimsPointer = true;
    button.onClick = [] { Runtime::Current().SetPaused(true); };
    // Two upright bars: the pause sign.
    for (float dx : {-22.0f, 22.0f}) {
        SceneObject& bar = scene.CreateObject("PauseBar", &o);
        bar.transform().SetLocalPosition({dx, 0, 0});
        AddImage(bar, ImageShape::RoundedRect, kTextLight, {26, 72, 1, 1});
    }
    // The edge markers keep clear of it, as of the rest of the HUD.
    if (IndicatorPanel* indicators = scene.FindObjectOfType<IndicatorPanel>()) indicators->hudAreas.emplace_back(&o);
}
}  // namespace

void BuildPausePanel(Scene& scene, const PauseChoices& choices) {
    if (choices.pauseButton) BuildPauseButton(scene);
    SceneObject& panel = scene.CreateObject(kPausePanel);
    panel.transform().SetLocalPosition(Vec3{kCentreX, kCentreY, 0});
    // The frozen game shows through, dimmed, around the panel.
    AddImage(scene.CreateObject("PauseShade", &panel), ImageShape::RoundedRect, kDim, {4000, 6000});
    AddImage(scene.CreateObject("PauseBoard", &panel), ImageShape::Panel, kPanel, {720, kBoardHeight});
    AddText(Widget(scene, "PauseTitle", kCentreY + kBoardHeight / 2 - 60, panel), Tr("pause.title"), 72, {640, 100}, kGold);
    float y = kCentreY + kBoardHeight / 2 - 200;
    // Each call uses up one row, so the order of the calls is the order from top to bottom.
    auto row = [&](const char* name, const std::string& label, Rgba colour) -> Button& {
        Button& b = AddButton(Widget(scene, name, y, panel), label, colour, kPanelButton);
        y -= kRowStep;
        return b;
    };
    Button& resume = row(kResumeButton, Tr("pause.resume"), kButton);
    Button& sound = row(kSoundButton, Tr("switch.on", {{"name", Tr("switch.sound")}}), kButtonCalm);
    Button& music = row(kMusicButton, Tr("switch.on", {{"name", Tr("switch.music")}}), kButtonCalm);
    Button& vibration = row(kVibrationButton, Tr("switch.on", {{"name", Tr("switch.vibration")}}), kButtonCalm);
    // Without a place to go the row is left out altogether, and the main menu button moves up into
    // its position.
    if (choices.placeScene) {
        Button& place = row(kPlaceButton, Tr(choices.placeLabel), kButtonCalm);
        // The name is copied into the handler, which runs long after the choices have gone out of
        // scope.
        place.onClick = [name = std::string(choices.placeScene)] { Runtime::Current().LoadScene(name); };
    }
    Button& menu = row(kMainMenuButton, Tr("pause.mainMenu"), kButtonCalm);

    auto& behaviour = panel.AddComponent<PausePanel>();
    behaviour.menuScene = kStartSceneName;
    behaviour.soundButton = sound;
    behaviour.musicButton = music;
    behaviour.vibrationButton = vibration;
    // The handlers can be set only now, since they bind to the component, which is added after the
    // rows.
    resume.onClick = CallOn(behaviour, &PausePanel::Resume);
    sound.onClick = CallOn(behaviour, &PausePanel::ToggleSound);
    music.onClick = CallOn(behaviour, &PausePanel::ToggleMusic);
    vibration.onClick = CallOn(behaviour, &PausePanel::ToggleVibration);
    menu.onClick = CallOn(behaviour, &PausePanel::MainMenu);

    panel.SetActive(false);
    scene.SetPausePanel(panel);
}

// Builder and choices are captured by value because the result runs later. The choices hold plain
// char pointers, so their strings must live until then; literals do.
SceneBuilder WithPausePanel(SceneBuilder builder, PauseChoices choices) {
    return [builder = std::move(builder), choices](Scene& scene) {
        builder(scene);
        BuildPausePanel(scene, choices);
    };
}

}  // namespace tiltyard::content
