#include "hud/StartSceneControll.h"

#include <string>

#include "arena/EnemysList.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "effects/PlayerName.h"

namespace tiltyard {
namespace {

void SetActive(Component* c, bool active) {
    if (c) c->Object().SetActive(active);
}
}  // namespace

void StartSceneControll::OnCreate() {
    if (Animator* mount = horseAnimator.Get()) {
        mount->SetFloat("Speed_f", 0);
        mount->SetBool("Eat_b", true);
    }
    InputField* field = inputField.Get();
    if (field) field->placeholder = "YOUR NAME";

    TextLabel* name = nameText.Get();
    if (!name) return;
    ShowName(GameSettings().GetString("PlayerName"));
    if (name->text.empty()) {
        SetActive(nameButton.Get(), true);
        SetActive(field, true);
        NewName();
        // The rolled name is on the label; the field stays empty behind its hint, so what is
        // typed is the whole name.
        if (field) field->SetText("");
    } else {
        SetActive(nameButton.Get(), false);
        SetActive(field, false);
        name->color = Rgba::White();
    }
}

void StartSceneControll::BeforeFirstFrame() {
    // A weak handle: the field may outlive this behaviour.
    Ref<StartSceneControll> self(this);
    if (InputField* field = inputField.Get())
        field->onValueChanged = [self](const std::string&) {
            if (StartSceneControll* controller = self.Get()) controller->EnterName();
        };
}

void StartSceneControll::NewName() {
    const std::string rolled = EnemysList::RollName();
    Audio().Play2D("nameroll");
    if (TextLabel* name = nameText.Get()) name->color = Rgba::White();
    ShowName(rolled);
    if (InputField* field = inputField.Get()) field->SetText(rolled);
}

void StartSceneControll::EnterName() {
    InputField* field = inputField.Get();
    if (!field) return;
    const std::string typed = WithoutControls(field->Text());
    GameSettings().SetString("PlayerName", typed);
    ShowName(typed);
}

void StartSceneControll::ShowName(std::string name) {
    if (TextLabel* label = nameText.Get()) label->text = ShownName(name);
    name_ = std::move(name);
}

void StartSceneControll::Play() {
    // The name the label stands for: a stored name the label had to cut or mend goes back
    // unchanged, only without control characters.
    if (nameText) GameSettings().SetString("PlayerName", WithoutControls(name_));
    Runtime::Current().LoadScene(GameSettings().GetInt("tutorial") <= 0 ? tutorialScene : arenaScene);
}

}  // namespace tiltyard
