#include "hud/StartSceneControll.h"

#include <string>

#include "arena/EnemysList.h"
#include "core/Random.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/audio/AudioCues.h"
#include "effects/PlayerName.h"
#include "engine/Input.h"
#include "hud/DailyChallenge.h"
#include "hud/PlayerLooks.h"
#include "hud/PlayerRecords.h"
#include "engine/Texts.h"

namespace tiltyard {
namespace {
void SetText(Component* c, const std::string& text) {
    if (auto* button = dynamic_cast<Button*>(c)) button->label = text;
    if (auto* label = dynamic_cast<TextLabel*>(c)) label->text = text;
}

std::string Clock(double seconds) {
    const long s = static_cast<long>(seconds);
    return FormatInteger(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

void SetActive(Component* c, bool active) {
    if (c) c->Object().SetActive(active);
}
}  // namespace

void StartSceneControll::OnCreate() {
    // Back on the start scene, no daily match is in play, however the last one ended.
    SetDailyInPlay(false);
    if (Animator* mount = horseAnimator.Get()) {
        mount->SetFloat("Speed_f", 0);
        mount->SetBool("Eat_b", true);
    }
    InputField* field = inputField.Get();
    if (field) field->placeholder = Tr("menu.yourName");

    TextLabel* name = nameText.Get();
    if (!name) return;
    ShowName(GameSettings().GetString("PlayerName"));
    const bool firstLaunch = name->text.empty();
    if (firstLaunch) {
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
    // A first launch has the field open already.
    SetActive(editNameButton.Get(), !firstLaunch);
    ShowRecords();
}

void StartSceneControll::ShowRecords() {
    const PlayerRecords r = StoredRecords();
    const LevelProgress level = LevelFor(r.xp);
    std::string records = Tr("menu.records.level", {{"level", FormatInteger(level.level)},
                                                    {"into", FormatInteger(level.into)},
                                                    {"needed", FormatInteger(level.needed)},
                                                    {"next", FormatInteger(level.level + 1)}}) +
                          "\n";
    if (r.matches == 0) {
        records += Tr("menu.records.none");
    } else {
        records += Tr("menu.records.played", {{"matches", TrCount("menu.records.matches", r.matches)},
                                              {"wins", TrCount("menu.records.wins", r.wins)},
                                              {"topThree", FormatInteger(r.topThree)}}) +
                   "\n";
        records += Tr("menu.records.bests", {{"score", FormatInteger(r.bestScore)},
                                             {"place", Ordinal(r.bestRank)},
                                             {"streak", FormatInteger(r.bestStreak)}}) +
                   "\n";
        records += Tr("menu.records.knockOuts", {{"knockOuts", FormatInteger(r.knockOuts)}, {"time", Clock(r.playTime)}});
    }
    if (!r.dailyDate.empty() && r.dailyDate == DateText(Today()) && r.dailyRank > 0)
        records += '\n' + Tr("menu.records.daily", {{"place", Ordinal(r.dailyRank)}, {"points", FormatInteger(r.dailyPoints)}});
    SetText(recordsText.Get(), records);

    const int coat = UsableLook(kCoats, r.coat, level.level);
    const int lance = UsableLook(kLanceColours, r.lance, level.level);
    const int pennant = UsableLook(kPennants, r.pennant, level.level);
    SetText(coatButton.Get(), Tr("menu.coat", {{"look", LookName(kCoats[coat])}}));
    SetText(lanceButton.Get(), Tr("menu.lance", {{"look", LookName(kLanceColours[lance])}}));
    SetText(pennantButton.Get(), Tr("menu.pennant", {{"look", LookName(kPennants[pennant])}}));
    // The desktop has no finger to hold down.
    const std::string& steer = Tr(Input().touchScreen ? "menu.steer.touch" : "menu.steer.desk");
    const std::string nextCoat = NextToUnlock(kCoats, level.level);
    SetText(mountText.Get(), nextCoat.empty() ? steer : steer + '\n' + Tr("menu.nextCoat", {{"look", nextCoat}}));
    std::string nextLance = NextToUnlock(kLanceColours, level.level);
    if (nextLance.empty()) nextLance = NextToUnlock(kPennants, level.level);
    const std::string& lanceHelp = Tr("menu.lanceHelp");
    SetText(lanceText.Get(), nextLance.empty() ? lanceHelp : lanceHelp + '\n' + Tr("menu.next", {{"look", nextLance}}));
}

void StartSceneControll::EditName() {
    SetActive(nameButton.Get(), true);
    SetActive(editNameButton.Get(), false);
    if (InputField* field = inputField.Get()) {
        field->Object().SetActive(true);
        field->SetText(name_);
    }
}

void StartSceneControll::Daily() {
    if (nameText) GameSettings().SetString("PlayerName", WithoutControls(name_));
    SetDailyInPlay(true);
    Random::Seed(DailySeed(Today()));
    Runtime::Current().LoadScene(arenaScene);
}

void StartSceneControll::SeaShot() { Runtime::Current().LoadScene(seaShotScene); }

namespace {
// Steps one look on among those unlocked and stores it.
void StepLook(std::span<const LookChoice> looks, int PlayerRecords::*field) {
    UpdateStoredRecords([&](PlayerRecords& r) { r.*field = NextUnlocked(looks, r.*field, LevelFor(r.xp).level); });
}
}  // namespace

void StartSceneControll::NextCoat() {
    StepLook(kCoats, &PlayerRecords::coat);
    ShowRecords();
    if (looksChanged) looksChanged();
}

void StartSceneControll::NextLanceColour() {
    StepLook(kLanceColours, &PlayerRecords::lance);
    ShowRecords();
}

void StartSceneControll::NextPennant() {
    StepLook(kPennants, &PlayerRecords::pennant);
    ShowRecords();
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
