#include "content/TutorialContent.h"

#include "content/GameContent.h"
#include "arena/EnemyMain.h"
#include "arena/PlayerController.h"
#include "content/Shapes.h"
#include "engine/Scene.h"
#include "engine/graphics/Sprite.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenPlacement.h"
#include "engine/ui/TextLabel.h"
#include "hud/IndicatorPanel.h"
#include "hud/RestartScene.h"
#include "hud/TutorialSkip.h"
#include "arena/Scores.h"
#include "arena/Tutorial.h"
#include "engine/Texts.h"

namespace tiltyard::content {
namespace {
// The start area the player rides out of at step 0, around the mount's starting point.
constexpr Vec3 kStartAreaSize{16, 6, 16};
constexpr float kSensorRadius = 0.6f;
constexpr Rgba kWayColor{1, 0.9f, 0.3f, 0.9f};
constexpr Rgba kRestartColor = palette::kButtonCalm;
}  // namespace

TutorialLines TutorialWords() {
    TutorialLines w;
    // The knock-out's step has no instruction of its own, only the rule it shows.
    auto step = [](const std::string& kind, int i) { return kind == "instruction" && i == 5 ? std::string() : Tr("tutorial." + kind + "." + std::to_string(i)); };
    for (std::size_t i = 0; i < w.instruction.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        w.instruction[i] = step("instruction", n);
        w.hintTouch[i] = step("hintTouch", n);
        w.hintDesk[i] = step("hintDesk", n);
    }
    return w;
}

Tutorial& AddTutorial(Scene& scene, EnemyMain& playerRider, PlayerController& controller) {
    if (Scores* board = scene.FindObjectOfType<Scores>()) board->rules = MatchRules::Tutorial();
    SceneObject& mount = playerRider.chicken ? *playerRider.chicken.Get() : playerRider.Object();
    const Vec3 start = mount.transform().Position();

    SceneObject& sensor = scene.CreateObject("StartAreaSensor", &mount);
    sensor.tag = "Enemy";
    sensor.transform().SetLocalPosition({0, 1, 0});
    Collider& sensorShape = sensor.AddComponent<Collider>();
    sensorShape.shape = ColliderShape::Sphere;
    sensorShape.radius = kSensorRadius;
    sensorShape.SetTrigger(true);

    // The instruction and its hint: under the leaderboard on a tall screen; on a wide one near
    // the bottom, since there the whole leaderboard, once the opponents come in, reaches the
    // middle of the top edge. Both keep their distance to the bottom edge.
    SceneObject& label = scene.CreateObject("TutorialText");
    label.transform().SetLocalPosition({540, 1300, 0});
    TextLabel& upperText = label.AddComponent<TextLabel>();
    upperText.fontSize = 56;
    upperText.rect = {1000, 100, 0.5f, 0};
    upperText.wrap = true;
    ScreenPlacement& labelPlace = label.AddComponent<ScreenPlacement>();
    labelPlace.tall = label.transform().LocalPosition();
    labelPlace.wide = {540, 330, 0};
    SceneObject& hint = scene.CreateObject("TutorialHint");
    hint.transform().SetLocalPosition({540, 1170, 0});
    TextLabel& hintText = hint.AddComponent<TextLabel>();
    hintText.fontSize = 38;
    hintText.rect = {1000, 100, 0.5f, 0};
    hintText.wrap = true;
    hintText.color = palette::kGold;
    ScreenPlacement& hintPlace = hint.AddComponent<ScreenPlacement>();
    hintPlace.tall = hint.transform().LocalPosition();
    hintPlace.wide = {540, 210, 0};

    SceneObject& way = scene.CreateObject("WayImage");
    way.transform().SetLocalPosition(start + Vec3{0, 0.05f, kStartAreaSize.z * 0.5f - 2});
    // Lying flat, pointing out of the start area along +z.
    way.transform().SetLocalRotation(Quat::AxisAngle(Vec3::Right(), 90));
    Sprite& arrow = way.AddComponent<Sprite>();
    arrow.kind = SpriteKind::Arrow;
    arrow.color = kWayColor;
    arrow.size = 3;

    SceneObject& finishObject = scene.CreateObject("FinishButton");
    finishObject.transform().SetLocalPosition({540, 760, 0});
    Button& finish = AddButton(finishObject, Tr("tutorial.toArena"), palette::kButton, {560, 160});
    // On a wide screen in the middle, over the instruction.
    ScreenPlacement& finishPlace = finishObject.AddComponent<ScreenPlacement>();
    finishPlace.tall = finishObject.transform().LocalPosition();
    finishPlace.wide = {540, 1000, 0};
    finishObject.SetActive(false);

    SceneObject& guide = scene.CreateObject("Tutorial");
    guide.transform().SetLocalPosition({start.x, 0, start.z});
    Tutorial& tutorial = guide.AddComponent<Tutorial>();
    tutorial.lines = TutorialWords();
    // A kinematic body makes the area a moving trigger, which meets every kind of collider.
    AddBody(guide, 1, true).SetUseGravity(false);
    AddBox(guide, kStartAreaSize, {0, kStartAreaSize.y * 0.5f, 0}, true);
    tutorial.upperText = &upperText;
    tutorial.hintText = &hintText;
    tutorial.wayImage = &way;
    tutorial.SetSceneReferences(&finish, &playerRider);
    finish.onClick = CallOn(tutorial, &Tutorial::ButtonDown);

    SceneObject& restartObject = scene.CreateObject("RestartSceneButton");
    // Under the goal box at the top right, left of the pause button; the skip under the pause.
    // Both at least 132 reference pixels high: 44 CSS pixels on a 360-pixel phone.
    restartObject.transform().SetLocalPosition({814, 1704, 0});
    Button& restart = AddButton(restartObject, Tr("tutorial.restart"), kRestartColor, {200, 140, 1, 1});
    restart.claimsPointer = true;
    SceneObject& skipObject = scene.CreateObject(kSkipTutorialButton);
    skipObject.transform().SetLocalPosition({970, 1548, 0});
    Button& skip = AddButton(skipObject, Tr("tutorial.skip"), kRestartColor, {200, 140, 1, 1});
    skip.claimsPointer = true;
    skip.onClick = CallOn(tutorial, &Tutorial::ButtonDown);
    skipObject.SetActive(false);
    TutorialSkip& skipOffer = guide.AddComponent<TutorialSkip>();
    skipOffer.tutorial = &tutorial;
    skipOffer.skipButton = &skipObject;
    if (IndicatorPanel* indicators = scene.FindObjectOfType<IndicatorPanel>())
        for (SceneObject* area : {&restartObject, &skipObject, &label, &hint}) indicators->hudAreas.emplace_back(area);
    RestartScene& restarter = restartObject.AddComponent<RestartScene>();
    restart.onClick = CallOn(restarter, &RestartScene::Restart);

    controller.tutorial = &tutorial;
    tutorial.nextScene = kArenaSceneName;
    return tutorial;
}

}  // namespace tiltyard::content
