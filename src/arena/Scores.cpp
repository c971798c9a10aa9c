#include "arena/Scores.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "core/Random.h"
#include "effects/EffectPools.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "arena/Tutorial.h"

namespace tiltyard {

// The match ends with its scoreboard, so a scene without one never plays by its rules.
Scores::~Scores() { Match::End(match_); }

void Scores::OnCreate() {
    std::vector<SceneObject*> props;
    GetScene().FindAllWithTag("Destruct", props);
    for (SceneObject* prop : props) AddDestructObject(*prop);

    tutorial = GetScene().FindObjectOfType<Tutorial>();
    match_ = &Match::Begin(rules);
    targetPassed_ = false;
    playerColor.a = 1;
    enemyColor.a = 0.5f;
    SetInstance(this);

    if (timer <= 0) {
        if (timerText) timerText->SetEnabled(false);
    } else {
        timerColor.a = 1;
        if (timerText) timerText->color = timerColor;
        ShowCountdown();
    }

    needScoresForWin = rules::ScoreTarget(percentNeed, destructObjectCount);
    if (needForWinText) needForWinText->text = std::to_string(needScoresForWin);
}

void Scores::BeforeFirstFrame() {
    if (timer > 0 && rules.endsOnClock) StartRoutine(Timer());

    backGround.assign(scores.size(), nullptr);
    EnemysList* roster = EnemysList::Instance();
    const std::size_t riders = roster ? roster->enemyMainList.size() : 0;
    CheckRows(riders);
    ridersInArena_ = RidersInArena();
    for (std::size_t i = 0; i < scores.size(); ++i) {
        TextLabel* row = scores[i].Get();
        if (!row) continue;
        backGround[i] = row->Object().GetComponentInParent<Image>();
        EnemyMain* rider = i < riders ? roster->enemyMainList[i].Get() : nullptr;
        if (!rider) continue;
        row->text = RowText(rider->nameText ? rider->nameText->text : std::string(), rider->scores);
        if (rider->nameText) row->color = rider->nameText->color;
    }
}

void Scores::Update() {
    // Riders taken out of the arena or brought back: the rows close up or open again.
    if (ridersInArena_ >= 0 && RidersInArena() != ridersInArena_) SortList();
    if (!startKillTimer) return;
    // Each knock-out by the player restarts this clock. With killTimer at 10, one at second 0 and
    // another at second 8 form a streak that lasts until second 18.
    previusKillTimer += FrameDelta();
    if (previusKillTimer >= killTimer) {
        startKillTimer = false;
        previusKillTimer = 0;
        killsCount = 0;
    }
}

void Scores::SortList() {
    EnemysList* roster = EnemysList::Instance();
    if (!roster) return;
    auto& list = roster->FullList;
    list = roster->enemyMainList;
    // A rider that is gone sorts last and fills no row; one taken out of the arena (the
    // tutorial's hidden opponents) sorts after those still in it, and its row is hidden, so no
    // empty row shows between the riders in play.
    // Where riders go out for good, those out place by the order they went.
    const bool outForGood = !rules.revives;
    // Tied riders keep their roster order, so every build (whatever its standard library's
    // sort does with ties) shows the same board. An insertion sort: stable, no buffer from the
    // heap, and a roster is a dozen riders.
    const auto before = [outForGood](const Ref<EnemyMain>& a, const Ref<EnemyMain>& b) {
        const EnemyMain* ea = a.Get();
        const EnemyMain* eb = b.Get();
        if (!ea || !eb) return ea && !eb;
        if (InArena(*ea) != InArena(*eb)) return InArena(*ea);
        if (outForGood) return rules::PlacesAbove(*ea, *eb);
        return ea->scores > eb->scores;
    };
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = i; j > 0 && before(list[j], list[j - 1]); --j) std::swap(list[j], list[j - 1]);
    CheckRows(list.size());
    ridersInArena_ = RidersInArena();

    for (std::size_t i = 0; i < list.size(); ++i) {
        EnemyMain* rider = list[i].Get();
        if (!rider) continue;
        // Only a lesson's step ends on the target; once it is over nothing more is tested.
        if (i == 0 && rules.targetEndsStep && !targetPassed_ && ReachesTarget(rider->scores, needScoresForWin))
            StepTargetReached();
        if (i >= scores.size()) continue;
        // Written into the kept buffer and copied into the row's own, so a re-sort allocates
        // nothing once the texts have grown to size.
        WriteRowText(s, rider->nameText ? rider->nameText->text : std::string_view(), rider->scores);
        if (TextLabel* row = scores[i].Get()) {
            if (rider->nameText) row->color = rider->nameText->color;
            row->text = s;
        }
        if (i < backGround.size())
            if (Image* back = backGround[i].Get()) {
                back->color = rider->isThisPlayer ? playerColor : enemyColor;
                back->Object().SetActive(InArena(*rider));
            }
    }
}

bool Scores::InArena(const EnemyMain& rider) { return rider.Object().activeSelf(); }

int Scores::RidersInArena() const {
    const EnemysList* roster = EnemysList::Instance();
    int n = 0;
    if (roster)
        for (const Ref<EnemyMain>& ref : roster->enemyMainList)
            if (const EnemyMain* rider = ref.Get(); rider && InArena(*rider)) ++n;
    return n;
}

void Scores::IncreaseScores(int score, EnemyMain& enemyMain) {
    if (PlayerController::MatchWon()) return;
    enemyMain.scores += score;
    SortList();
}

void Scores::Smashed(EnemyMain& rider, int points, const char* what, Vec3 at) {
    if (PlayerController::MatchWon()) return;
    rules::Smash(rider, points);
    SortList();
    if (rider.isThisPlayer) Audio().Play2D("speed");
    if (match_) {
        MatchEvent e = rider.Event(MatchEvent::Kind::Smashed);
        e.x = at.x;
        e.z = at.z;
        e.points = points;
        e.what = what;
        match_->Add(std::move(e));
    }
}

void Scores::DecreaseScores(EnemyMain& from, EnemyMain& to) {
    if (PlayerController::MatchWon()) return;
    const int share = rules::KnockOutPoints(from.scores, rules.knockOutShareNum, rules.knockOutShareDen);
    if (match_) {
        // Told before the points move, with where the struck rider went down.
        MatchEvent e = from.Event(MatchEvent::Kind::KnockedOut);
        e.by = to.index;
        e.byName = to.ShownName();
        e.byPlayer = to.isThisPlayer;
        e.points = share;
        match_->Add(std::move(e));
    }
    // Where nobody comes back the struck rider is out, and placed by when it went.
    if (!rules.revives && from.outOrder == 0) from.outOrder = ++ridersOut_;
    const int moved = rules::KnockOut(from, to, rules.knockOutShareNum, rules.knockOutShareDen);
    if (moved > 0) {
        EffectPools* pools = EffectPools::Instance();
        if (pools && to.chicken) pools->GetFromPullscorePrefabs(to.chicken->transform().Position(), to.nameColor, moved);
        SortList();
        if (to.isThisPlayer) Audio().Play2D("speed");
    } else if (!rules.revives) {
        SortList();  // the struck rider goes down the board, out
    }

    const int banner = rules::StreakAfterKnockOut(killsCount, from.isThisPlayer, to.isThisPlayer);
    if (to.isThisPlayer) {
        PlayerController* controller = PlayerController::Instance();
        if (controller) controller->ShowSkills();
        previusKillTimer = 0;
        startKillTimer = true;
        // The match controller hears of the streak and shows its banner.
        if (banner >= 1 && match_) {
            MatchEvent e = to.Event(MatchEvent::Kind::Streak);
            e.points = banner;
            match_->Add(std::move(e));
        }
    } else {
        EnemySkills(to);
        if (from.isThisPlayer) startKillTimer = false;
    }
}

void Scores::IncreaseSpeed(EnemyMain& _eM, float percent) {
    rules::SpeedUp(_eM, percent);
    if (_eM.isThisPlayer) Audio().Play2D("speed");
}

void Scores::EnemySkills(EnemyMain& _em) { _em.TakeUpgrade(rules::BotUpgrade(RandomInt(0, 3)), 0); }

void Scores::StepTargetReached() {
    Tutorial* guide = tutorial.Get();
    if (!guide || guide->tutorialStep != 1) return;
    needScoresForWin = rules.targetAfterStep;
    targetPassed_ = true;
    guide->tutorialStep = 2;
    guide->TutorialStep(2);
}

// An index outside backGround is ignored. The effect lasts until the next SortList, which sets the
// row's visibility from its rider's InArena.
void Scores::HideScores(bool hide, int count) {
    if (count < 0 || static_cast<std::size_t>(count) >= backGround.size()) return;
    if (Image* back = backGround[static_cast<std::size_t>(count)].Get()) back->Object().SetActive(!hide);
}

void Scores::AddDestructObject(SceneObject& prop) {
    if (!HasDestructObject(prop)) destructObject.emplace_back(&prop);
    destructObjectCount = static_cast<int>(destructObject.size());
}

void Scores::RemoveDestructObject(SceneObject& prop) {
    std::erase_if(destructObject, [&prop](const ObjectRef& r) { return r.Id() == prop.Id(); });
    destructObjectCount = static_cast<int>(destructObject.size());
}

bool Scores::HasDestructObject(const SceneObject& prop) const {
    return std::any_of(destructObject.begin(), destructObject.end(), [&prop](const ObjectRef& r) { return r.Id() == prop.Id(); });
}

std::string Scores::CountdownText(int seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", seconds / 60, seconds % 60);
    return buffer;
}

std::string Scores::RowText(std::string_view name, int score) {
    std::string text;
    WriteRowText(text, name, score);
    return text;
}

void Scores::WriteRowText(std::string& out, std::string_view name, int score) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion always fits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, score).ptr;
    out.assign(name);
    out += " : ";
    out.append(digits, end);
}

bool Scores::ReachesTarget(int score, int target) { return rules::ReachesTarget(score, target); }

// Waits before it counts down, so the starting value stays up for a full second. From 7, the value
// 5 appears after two seconds, in red and with the first tick; the ticks end at 1, and 0 calls
// Winner and ends the loop.
Routine Scores::Timer() {
    while (timer > 0) {
        co_await WaitForSeconds(1);
        timer -= 1;
        if (timer >= 1 && timer <= 5) Audio().Play2D("tick");
        if (timer <= 5 && timerText) timerText->color = Rgba::Red();
        ShowCountdown();
        if (timer == 0)
            if (PlayerController* controller = PlayerController::Instance()) controller->Winner();
    }
}

void Scores::ShowCountdown() {
    if (timerText) timerText->text = CountdownText(timer);
}

void Scores::CheckRows(std::size_t riders) {
    if (rowsReported_ || riders == scores.size()) return;
    // Set only on a mismatch, so a board that matches at first can still report a later
    // difference.
    rowsReported_ = true;
    LogLine("Scores: the leaderboard has " + std::to_string(scores.size()) + " rows for " + std::to_string(riders) +
            " riders; only the rows that match a rider are filled");
}

}  // namespace tiltyard
