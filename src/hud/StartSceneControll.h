#pragma once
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

    void Refs(RefVisitor& v) override { VisitRefs(v, horseAnimator, nameText, inputField, nameButton); }

private:
    // Shows a name on the label as it can be shown, keeping the name itself for Play.
    void ShowName(std::string name);
    std::string name_;
};

}  // namespace tiltyard
