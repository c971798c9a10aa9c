/*
 * Builds a row of switches under one holder object, each a button sharing its object with a
 * SoundToggle component that holds the key, caption and button, and whose Toggle runs on a click.
 */
#include "content/SoundToggles.h"

#include "content/Palette.h"
#include "content/Shapes.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "hud/SoundToggle.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {
constexpr Rgba kToggle{0.2f, 0.3f, 0.55f, 0.9f};
// 44 CSS pixels or more on a 360-pixel-wide phone, three side by side.
constexpr WidgetRect kRect{200, 132, 0, 1};
// Ten more than the width in kRect, which leaves a gap of 10: with the first centred at x = 130,
// the others stand at 340 and 550.
constexpr float kColumnStep = 210;

void AddToggle(Scene& scene, SceneObject& holder, const char* name, const char* key, const std::string& caption, Vec3 at) {
    SceneObject& o = scene.CreateObject(name, &holder);
    o.transform().SetLocalPosition(at);
    Button& button = AddButton(o, caption, kToggle, kRect);
    SoundToggle& toggle = o.AddComponent<SoundToggle>();
    // The key is the same in every language; only the caption is translated.
    toggle.key = key;
    toggle.caption = caption;
    toggle.button = &button;
    button.onClick = CallOn(toggle, &SoundToggle::Toggle);
}
}  // namespace

void AddSoundToggles(Scene& scene, Vec3 at) {
    SceneObject& holder = scene.CreateObject("SoundToggles");
    AddToggle(scene, holder, kSoundToggle, "Sound", Tr("switch.sound"), at);
    AddToggle(scene, holder, kMusicToggle, "Music", Tr("switch.music"), at + Vec3{kColumnStep, 0, 0});
    AddToggle(scene, holder, kVibrationToggle, "Vibration", Tr("switch.vibration"), at + Vec3{2 * kColumnStep, 0, 0});
}

}  // namespace tiltyard::content
