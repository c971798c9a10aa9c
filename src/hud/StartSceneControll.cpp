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
    if (field) field->placeholder = "YOUR NAME";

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
    std::string records = "Level " + std::to_string(level.level) + ": " + std::to_string(level.into) + "/" +
                          std::to_string(level.needed) + " XP\n";
    if (r.matches == 0) {
        records += "No matches yet. Ride through fences and crates: every smash makes you faster.";
    } else {
        records += std::to_string(r.matches) + (r.matches == 1 ? " match, " : " matches, ") + std::to_string(r.wins) +
                   (r.wins == 1 ? " win, " : " wins, ") + std::to_string(r.topThree) + " top three\n";
        records += "Best " + std::to_string(r.bestScore) + " points, " + (r.bestRank > 0 ? Ordinal(r.bestRank) : std::string("no place")) +
                   ", streak " + std::to_string(r.bestStreak) + "\n";
    }
    const CalendarDate today = Today();
    const bool dailyToday = !r.dailyDate.empty() && r.dailyDate == DateText(today) && r.dailyRank > 0;
    std::string daily;
    if (dailyToday) daily = Ordinal(r.dailyRank) + " today, " + std::to_string(r.dailyPoints) + " points";
    if (r.dailyStreak > 1 && !r.dailyLast.empty()) {
        // A run that missed yesterday is over.
        const auto last = ParseDate(r.dailyLast);
        if (last && DayNumber(today) - DayNumber(*last) <= 1) daily += (daily.empty() ? "" : ", ") + std::to_string(r.dailyStreak) + " days in a row";
    }
    if (!daily.empty()) records += "\nDaily: " + daily;
    SetText(recordsText.Get(), records);
    // The day's best to beat, once there is one.
    SetText(dailyButton.Get(), dailyToday ? "Beat your best: " + Ordinal(r.dailyRank) : std::string("Daily challenge"));

    const int coat = UsableLook(kCoats, r.coat, level.level);
    const int lance = UsableLook(kLanceColours, r.lance, level.level);
    const int pennant = UsableLook(kPennants, r.pennant, level.level);
    SetText(coatButton.Get(), std::string("Coat: ") + kCoats[coat].name);
    SetText(lanceButton.Get(), std::string("Lance: ") + kLanceColours[lance].name);
    SetText(pennantButton.Get(), std::string("Pennant: ") + kPennants[pennant].name);
    // The desktop has no finger to hold down.
    std::string steer = Input().touchScreen ? "Hold a finger down and steer. Your mount goes where the stick points."
                                            : "Hold the mouse button down and steer, or use WASD or the arrows.";
    const std::string nextCoat = NextToUnlock(kCoats, level.level);
    // Once a match is played, the day's goals take the steering help's place.
    const std::string top = r.matches == 0 ? steer : "Today: " + GoalsLine(r, today);
    SetText(mountText.Get(), top + (nextCoat.empty() ? "" : "\nNext coat: " + nextCoat));
    std::string nextLance = NextToUnlock(kLanceColours, level.level);
    if (nextLance.empty()) nextLance = NextToUnlock(kPennants, level.level);
    SetText(lanceText.Get(), "Lift to charge; each knock-out can grow your lance." +
                                 (nextLance.empty() ? std::string() : "\nNext: " + nextLance));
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
    PlayerRecords r = StoredRecords();
    r.*field = NextUnlocked(looks, r.*field, LevelFor(r.xp).level);
    StoreRecords(r);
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
