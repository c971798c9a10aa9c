#include "arena/EnemysList.h"

#include <algorithm>

#include "arena/EnemyMain.h"
#include "arena/SceneBorders.h"
#include "cameras/CameraFollow.h"
#include "core/Random.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "effects/PlayerName.h"

namespace tiltyard {
namespace {
EnemyMain* RiderIn(SceneObject* clone) { return clone ? clone->GetComponentInChildren<EnemyMain>() : nullptr; }

// Body, rider object and lance are destroyed separately. Callers make this their last use of the
// old rider.
void DestroyRiderObjects(EnemyMain& old) {
    Scene& scene = old.GetScene();
    if (SceneObject* body = old.player.Get()) scene.Destroy(*body);
    scene.Destroy(old.Object());
    if (Collider* lance = old.sword.Get()) scene.Destroy(lance->Object());
}

// The replacement takes the old rider's position in the roster.
void TakeOverSlot(std::vector<Ref<EnemyMain>>& list, const EnemyMain& old, EnemyMain& fresh) {
    // The index moves over even when it lies outside the list; in that case the list itself stays
    // untouched.
    fresh.index = old.index;
    if (fresh.index >= 0 && fresh.index < static_cast<int>(list.size())) list[fresh.index] = &fresh;
}

void CopyIdentity(const EnemyMain& from, EnemyMain& to) {
    if (to.nameText && from.nameText) to.nameText->text = from.nameText->text;
    to.nameColor = from.nameColor;
    if (to.nameText) to.nameText->color = to.nameColor;
    // Where a knock-out leaves the struck rider some points, the replacement comes with them.
    if (Match::CurrentRules().StruckKeepsPoints()) to.scores = from.scores;
}
}  // namespace

void EnemysList::Refs(RefVisitor& v) { VisitRefs(v, playerPrefab, enemysPrefabs, enemyMainList, FullList); }

// The check for an empty list runs only after a successful parse, so the text of a parse error
// reaches the log unchanged.
std::vector<std::string> EnemysList::LoadNameList(std::string_view resource) {
    std::vector<std::string> names;
    std::string error;
    const auto text = Resources::Text(resource);
    if (!text) {
        error = "not packed with the game";
    } else if (ParseStringArray(*text, names, error) && names.empty()) {
        error = "holds no names";
    }
    if (!error.empty()) {
        LogLine("Name list \"" + std::string(resource) + "\": " + error + "; using a fallback name");
        // Drops whatever was read before the failure. With both lists broken, RandomName yields
        // "Brave Rider".
        names.assign(1, resource == "names_2" ? "Rider" : "Brave");
    }
    return names;
}

// Reads both lists anew on each call; OnCreate loads them once instead and draws for the whole
// roster.
std::string EnemysList::RollName() { return RandomName(LoadNameList("names_1"), LoadNameList("names_2")); }

bool EnemysList::HandPlayerToBot() {
    EnemyMain* rider = enemyMainList.empty() ? nullptr : enemyMainList.front().Get();
    // Needs the roster OnCreate has filled. A second call also ends here, because the first one
    // cleared isThisPlayer.
    if (!rider || !rider->isThisPlayer) return false;
    rider->isThisPlayer = false;
    rider->variableJoystick = nullptr;
    if (SceneObject* mount = rider->chicken.Get()) mount->tag = "Enemy";
    if (TextLabel* label = rider->nameText.Get()) label->text = RollName();
    return true;
}

std::string EnemysList::RandomName(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    // The draw relies on RandomInt leaving out its upper bound, so the size itself is never an
    // index. An empty list gives an empty word, and the joining space remains.
    const std::string& a = first.empty() ? std::string() : first[RandomInt(0, static_cast<int>(first.size()))];
    const std::string& b = second.empty() ? std::string() : second[RandomInt(0, static_cast<int>(second.size()))];
    return a + " " + b;
}

std::string EnemysList::PlayerName() {
    // Straight into the arena without the start scene there is no stored name; an empty label
    // would leave the player's row and the win pop-up blank. Nothing is stored here.
    std::string name = GameSettings().GetString("PlayerName");
    return name.empty() ? std::string(kUnnamedPlayer) : ShownName(name);
}

void EnemysList::OnCreate() {
    SetInstance(this);
    enemyMainList.clear();
    FullList.clear();

    // The first rider must be listed before any bot is spawned: SpawnEnemy searches this list for
    // the player's rider to keep its distance from it.
    if (EnemyMain* first = GetScene().FindObjectOfType<EnemyMain>()) {
        first->index = 0;
        enemyMainList.emplace_back(first);
    } else {
        LogLine("Roster: the scene holds no rider for the player");
    }

    // A replacement renews the objects of a rider gone earlier rather than making new ones.
    for (const ObjectRef& prefab : enemysPrefabs)
        if (prefab) GetScene().ReuseClonesOf(*prefab, 0);

    // The counter doubles as the model, so the first bots use the templates in order. With 3
    // templates and 5 bots, models 0 to 2 are taken in turn and bots 3 and 4 get a random one.
    for (int model = 0; model < enemysCount; ++model) {
        EnemyMain* bot = RiderIn(SpawnEnemy(model));
        if (!bot) continue;
        // Taken just before the append, so index equals the position even when an earlier spawn
        // failed and was skipped.
        bot->index = static_cast<int>(enemyMainList.size());
        enemyMainList.emplace_back(bot);
    }

    // One set waits beside each rider that rides: a bot is replaced from its own template, the
    // first rider from the player's, or from its model's when a bot has taken it over. The first
    // rider was built, not cloned, so its line needs both sets at the start.
    std::vector<int> waiting(enemysPrefabs.size(), 0);
    for (const Ref<EnemyMain>& ref : enemyMainList) {
        const EnemyMain* rider = ref.Get();
        // Guards the index into waiting. For example, with two templates, a first rider of model 0
        // and bots of models 0 and 1, the counts become 3 and 1.
        if (!rider || rider->model < 0 || rider->model >= static_cast<int>(waiting.size())) continue;
        waiting[static_cast<std::size_t>(rider->model)] += ref == enemyMainList.front() ? 2 : 1;
    }
    if (SceneObject* prefab = playerPrefab.Get()) GetScene().ReuseClonesOf(*prefab, 2);
    for (std::size_t i = 0; i < enemysPrefabs.size(); ++i)
        if (SceneObject* prefab = enemysPrefabs[i].Get(); prefab && waiting[i] > 0) GetScene().ReuseClonesOf(*prefab, waiting[i]);

    // Checked once here, so a broken list is reported once and never breaks a draw.
    const std::vector<std::string> first = LoadNameList("names_1");
    const std::vector<std::string> second = LoadNameList("names_2");
    for (const Ref<EnemyMain>& ref : enemyMainList) {
        EnemyMain* rider = ref.Get();
        if (!rider) continue;
        if (TextLabel* label = rider->nameText.Get()) {
            label->text = rider->isThisPlayer ? PlayerName() : RandomName(first, second);
            label->SetEnabled(false);
            // A rider's colour is always opaque; the player's rider may set itself up after us.
            label->color = rider->nameColor.WithAlpha(1);
            label->SetEnabled(true);
        }
        FullList.push_back(ref);
    }
}

Vec3 EnemysList::FreePoint(const EnemyMain* awayFrom) {
    const SceneObject* mount = awayFrom ? awayFrom->chicken.Get() : nullptr;
    const Vec3 avoid = mount ? mount->transform().Position() : Vec3::Zero();
    // With the default targeting distance of 10 a point must be more than 12 away from the mount.
    // Without a mount the limit is -1, which any distance exceeds, so the first draw is returned.
    const float clearance = mount ? awayFrom->distanceTargeting + 2 : -1;
    Vec3 best;
    // Starts below any real distance, so a rejected first draw is still kept as a candidate. If
    // the draws give 9, 11 and then 12.5, the third is returned at once; if none passes 12, the
    // farthest seen is.
    float bestDistance = -1;
    for (int draw = 0; draw < kMaxSpawnDraws; ++draw) {
        const Vec3 candidate = SceneBorders::RandomFloorPoint();
        const float d = Distance(candidate, avoid);
        if (d > clearance) return candidate;
        if (d > bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

SceneObject* EnemysList::SpawnEnemy(int model) {
    if (enemysPrefabs.empty()) {
        LogLine("Roster: no bot templates to spawn from");
        return nullptr;
    }
    EnemyMain* playerRider = nullptr;
    for (const Ref<EnemyMain>& ref : enemyMainList)
        if (ref && ref->isThisPlayer) {
            playerRider = ref.Get();
            break;
        }
    const Vec3 point = FreePoint(playerRider);

    const int count = static_cast<int>(enemysPrefabs.size());
    // An out-of-range model means a random template: with 3 templates, 1 stays 1, while -1 or 3
    // draws from 0 to 2.
    const int chosen = model >= 0 && model < count ? model : RandomInt(0, count);
    SceneObject* prefab = enemysPrefabs[chosen].Get();
    if (!prefab) {
        LogLine("Roster: bot template " + std::to_string(chosen) + " is missing");
        return nullptr;
    }
    SceneObject& clone = GetScene().Clone(*prefab, point, prefab->transform().Rotation());
    // Stores the template really used, not the one asked for, so that a later replacement comes
    // from the same one.
    if (EnemyMain* rider = RiderIn(&clone)) rider->model = chosen;
    return &clone;
}

void EnemysList::RespawnEnemy(EnemyMain& enemyMain) {
    // Returns at once; the fallen rider keeps its slot until the delay is over. The routine gets a
    // Ref because the rider may be gone by then.
    StartRoutine(WaitBeforeSpawn(enemyRespawnTimer, Ref<EnemyMain>(enemyMain)));
}

Routine EnemysList::WaitBeforeSpawn(float time, Ref<EnemyMain> enemyMain) {
    co_await WaitForSeconds(time);
    EnemyMain* old = enemyMain.Get();
    if (!old) co_return;
    EnemyMain* fresh = RiderIn(SpawnEnemy(old->model));
    if (!fresh) co_return;
    CopyIdentity(*old, *fresh);
    fresh->isThisPlayer = false;
    fresh->model = old->model;
    TakeOverSlot(enemyMainList, *old, *fresh);
    if (Match* match = Match::Current()) match->Add(fresh->Event(MatchEvent::Kind::Replaced));
    std::erase(FullList, enemyMain);
    FullList.emplace_back(fresh);
    DestroyRiderObjects(*old);
}

void EnemysList::RespawnPlayer(EnemyMain& enemyMain) {
    EnemyMain& old = enemyMain;
    SceneObject* prefab = playerPrefab.Get();
    if (!prefab) {
        LogLine("Roster: no player template to respawn from");
        return;
    }
    const Vec3 point = FreePoint(&old);
    SceneObject& clone = GetScene().Clone(*prefab, point, old.q3LastTransformRotation);
    EnemyMain* fresh = RiderIn(&clone);
    if (!fresh) {
        LogLine("Roster: the player template holds no rider");
        return;
    }
    fresh->model = old.model;
    CopyIdentity(old, *fresh);
    fresh->isThisPlayer = true;
    TakeOverSlot(enemyMainList, old, *fresh);
    FullList.emplace_back(fresh);

    if (CameraFollow* camera = CameraFollow::Instance()) camera->player = fresh->chicken;
    DestroyRiderObjects(old);
    // The match controller hears of it and plays on with the fresh rider.
    if (Match* match = Match::Current()) match->Add(fresh->Event(MatchEvent::Kind::Revived));

    for (const Ref<EnemyMain>& ref : enemyMainList) {
        EnemyMain* rider = ref.Get();
        // A bot that is down waits for its replacement; set-up would put a riderless mount
        // back into the fight.
        if (!rider || rider->isThisPlayer || !rider->aLive) continue;
        rider->PrepareRider();
    }
}

}  // namespace tiltyard
