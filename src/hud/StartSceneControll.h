#pragma once
#include <functional>
#include <string>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

// The start scene: the player's mount grazing under the player's name, a field to type a
// name and a button to roll one on a first launch, and the play button.
class StartSceneControll : public Cloneable<StartSceneControll, Behaviour> {
private:
    Ref<Animator> horseAnimator;
    Ref<TextLabel> nameText;
    Ref<InputField> inputField;
    Ref<Button> nameButton;

public:
    // Where the play button goes, by scene name: the lesson until it is done, then the arena.
    // The scene builder sets them.
    std::string tutorialScene = "Tutorial";
    std::string arenaScene = "Arena";
    // Where the sea game's button goes.
    std::string seaShotScene = "SeaShot";

    void OnCreate() override;
    void BeforeFirstFrame() override;

    void NewName();
    void Play();
    void EnterName();

    // The scene builder's hand on the private references.
    void SetSceneReferences(Ref<Animator> mount, Ref<TextLabel> name, Ref<InputField> field, Ref<Button> roll) {
        horseAnimator = mount;
        nameText = name;
        inputField = field;
        nameButton = roll;
    }

    // What a returning player comes back to: the records and level (Speed tab), the looks to
    // choose (Mount and Lance tabs), the name to change, the daily challenge and the sea game.
    Ref<TextLabel> recordsText;
    Ref<TextLabel> mountText;
    Ref<TextLabel> lanceText;
    Ref<Button> editNameButton;
    Ref<Button> coatButton;
    Ref<Button> lanceButton;
    Ref<Button> pennantButton;
    Ref<Button> dailyButton;
    // Redraws the shown mount after the coat changed; the scene builder knows how.
    std::function<void()> looksChanged;

    // The one-screen rules a newcomer reads before the day's match, and its button.
    Ref<SceneObject> rulesCard;
    // The rules card's button: the day's match.
    void RideDaily();

    // Opens the name field for a returning player.
    void EditName();
    // The day's arena match, the same for every player on that date.
    void Daily();
    void SeaShot();
    void NextCoat();
    void NextLanceColour();
    void NextPennant();

    void SetMount(Ref<Animator> mount) { horseAnimator = mount; }

    void Refs(RefVisitor& v) override {
        VisitRefs(v, horseAnimator, nameText, inputField, nameButton, recordsText, mountText, lanceText, editNameButton, coatButton,
                  lanceButton, pennantButton, rulesCard, dailyButton);
    }

private:
    // Shows a name on the label as it can be shown, keeping the name itself for Play.
    void ShowName(std::string name);
    // The records, the level and the looks' captions as stored.
    void ShowRecords();
    // Keeps the name shown, then starts the day's match, or first shows a newcomer the rules.
    void KeepName();
    void StartDaily();
    std::string name_;
};

}  // namespace tiltyard
