#include "content/PauseMenu.h"

#include "content/GameContent.h"

#include <utility>

#include "content/Palette.h"
#include "content/Shapes.h"
#include "engine/ui/Image.h"
#include "hud/PausePanel.h"

namespace tiltyard::content {
namespace {
using namespace palette;

constexpr Rgba kDim{0.03f, 0.04f, 0.08f, 0.55f};
constexpr WidgetRect kPanelButton{560, 140};
constexpr float kCentreX = 540, kCentreY = 960;

SceneObject& Widget(Scene& scene, const char* name, float y, SceneObject& panel) {
    SceneObject& o = scene.CreateObject(name, &panel);
    o.transform().SetLocalPosition(Vec3{0, y - kCentreY, 0});
    return o;
}
}  // namespace

void BuildPausePanel(Scene& scene) {
    SceneObject& panel = scene.CreateObject(kPausePanel);
    panel.transform().SetLocalPosition(Vec3{kCentreX, kCentreY, 0});
    // The frozen game shows through, dimmed, around the panel.
    AddImage(scene.CreateObject("PauseShade", &panel), ImageShape::RoundedRect, kDim, {4000, 6000});
    AddImage(scene.CreateObject("PauseBoard", &panel), ImageShape::Panel, kPanel, {700, 900});
    AddText(Widget(scene, "PauseTitle", 1290, panel), "Paused", 80, {640, 110}, kGold);
    Button& resume = AddButton(Widget(scene, kResumeButton, 1110, panel), "Resume", kButton, kPanelButton);
    Button& sound = AddButton(Widget(scene, kSoundButton, 940, panel), "Sound: on", kButtonCalm, kPanelButton);
    Button& music = AddButton(Widget(scene, kMusicButton, 780, panel), "Music: on", kButtonCalm, kPanelButton);
    Button& menu = AddButton(Widget(scene, kMainMenuButton, 620, panel), "Main menu", kButtonCalm, kPanelButton);

    auto& behaviour = panel.AddComponent<PausePanel>();
    behaviour.menuScene = kStartSceneName;
    behaviour.soundButton = sound;
    behaviour.musicButton = music;
    resume.onClick = CallOn(behaviour, &PausePanel::Resume);
    sound.onClick = CallOn(behaviour, &PausePanel::ToggleSound);
    music.onClick = CallOn(behaviour, &PausePanel::ToggleMusic);
    menu.onClick = CallOn(behaviour, &PausePanel::MainMenu);

    panel.SetActive(false);
    scene.SetPausePanel(panel);
}

SceneBuilder WithPausePanel(SceneBuilder builder) {
    return [builder = std::move(builder)](Scene& scene) {
        builder(scene);
        BuildPausePanel(scene);
    };
}

}  // namespace tiltyard::content
