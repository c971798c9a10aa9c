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
#include "hud/DailyGoals.h"
#include "hud/PlayerLooks.h"
#include "hud/PlayerRecords.h"
#include "engine/Texts.h"

namespace tiltyard {
namespace {
void SetText(Component* c, const std::string& text) {
    if (auto* button = dynamic_cast<Button*>(c)) button->label = text;
    if (auto* label = dynamic_cast<TextLabel*>(c)) label->text = text;
}


void SetActive(Component* c, bool active) {
    if (c) c->Object().SetActive(active);
}
}  // namespace

void StartSceneControll::OnCreate() {
    // Back on the start scene, no daily match is in play, however the last one ended.
    SetDailyInPlay(false);
    if (SceneObject* card = rulesCard.Get()) card->SetActive(false);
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
                                             {"place", r.bestRank > 0 ? Ordinal(r.bestRank) : Tr("menu.records.noPlace")},
                                             {"streak", FormatInteger(r.bestStreak)}}) +
                   "\n";
    }
    const CalendarDate today = Today();
    const bool dailyToday = !r.dailyDate.empty() && r.dailyDate == DateText(today) && r.dailyRank > 0;
    std::string daily;
    if (dailyToday) daily = Tr("menu.records.daily", {{"place", Ordinal(r.dailyRank)}, {"points", FormatInteger(r.dailyPoints)}});
    if (r.dailyStreak > 1 && !r.dailyLast.empty()) {
        // A run that missed yesterday is over.
        const auto last = ParseDate(r.dailyLast);
        if (last && DayNumber(today) - DayNumber(*last) <= 1) {
            if (!daily.empty()) daily += Tr("results.listSeparator");
            daily += Tr("menu.records.daysInARow", {{"days", FormatInteger(r.dailyStreak)}});
        }
    }
    if (!daily.empty()) {
        records += '\n';
        records += Tr("menu.records.dailyLine", {{"daily", daily}});
    }
    SetText(recordsText.Get(), records);
    // The day's best to beat, once there is one.
    SetText(dailyButton.Get(), dailyToday ? Tr("menu.dailyBeat", {{"place", Ordinal(r.dailyRank)}}) : Tr("menu.daily"));

    const int coat = UsableLook(kCoats, r.coat, level.level);
    const int lance = UsableLook(kLanceColours, r.lance, level.level);
    const int pennant = UsableLook(kPennants, r.pennant, level.level);
    SetText(coatButton.Get(), Tr("menu.coat", {{"look", LookName(kCoats[coat])}}));
    SetText(lanceButton.Get(), Tr("menu.lance", {{"look", LookName(kLanceColours[lance])}}));
    SetText(pennantButton.Get(), Tr("menu.pennant", {{"look", LookName(kPennants[pennant])}}));
    // The desktop has no finger to hold down.
    const std::string& steer = Tr(Input().touchScreen ? "menu.steer.touch" : "menu.steer.desk");
    const std::string nextCoat = NextToUnlock(kCoats, level.level);
    // Once a match is played, the day's goals take the steering help's place.
    const std::string top = r.matches == 0 ? steer : Tr("menu.goalsToday", {{"goals", GoalsLine(r, today)}});
    SetText(mountText.Get(), nextCoat.empty() ? top : top + '\n' + Tr("menu.nextCoat", {{"look", nextCoat}}));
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

void StartSceneControll::KeepName() {
    // The name the label stands for: a stored name the label had to cut or mend goes back
    // unchanged, only without control characters.
    if (nameText) GameSettings().SetString("PlayerName", WithoutControls(name_));
}

// A player who has not ridden the tutorial reads the rules first.
void StartSceneControll::Daily() {
    KeepName();
    if (GameSettings().GetInt("tutorial") <= 0 && rulesCard) {
        rulesCard->SetActive(true);
        return;
    }
    StartDaily();
}

void StartSceneControll::RideDaily() {
    SetDailyWaiting(false);
    StartDaily();
}

void StartSceneControll::StartDaily() {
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
    KeepName();
    // A newcomer come by a daily link: the rules, then that day's match.
    if (DailyWaiting() && rulesCard) {
        rulesCard->SetActive(true);
        return;
    }
    Runtime::Current().LoadScene(GameSettings().GetInt("tutorial") <= 0 ? tutorialScene : arenaScene);
}

}  // namespace tiltyard
