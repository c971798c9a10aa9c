/*
 * Builds the SceneAccount of each kind of scene: a set of callables through which a caller can ask
 * a scene for its state as JSON and, for the arena, for a narrator, a hand-over of the player to a
 * bot and the results. The report functions look up their objects each time they run and add keys
 * to the report they are given. AddArena goes through the Instance and Current accessors and
 * ignores the scene, while the others search the scene passed in. Where the main object of a
 * section is absent, its key is left out, so a reader has to test for a key before using it.
 */
#include "content/SceneAccounts.h"

#include "arena/BotAI.h"
#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Match.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "arena/Tutorial.h"
#include "cameras/CameraFollow.h"
#include "cameras/CameraSwitch.h"
#include "content/MatchResults.h"
#include "content/MatchSummary.h"
#include "content/ReportFields.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/graphics/Camera.h"
#include "hud/IndicatorPanel.h"
#include "hud/ResultsPanel.h"
#include "prototypes/FPS.h"
#include "prototypes/TilesSpawner.h"
#include "prototypes/characterMove.h"
#include "seashot/Fire.h"

namespace tiltyard::content {
namespace {
// The blocks stand alone: each adds its keys only if its own instance exists, so a report can hold
// riders but no leaderboard.
void AddArena(nlohmann::json& report, const Scene&) {
    if (auto* controller = PlayerController::Instance()) {
        const Match* match = Match::Current();
        // With no current match the state reads as the Start phase.
        report["gameState"] = PlayerController::StateName(match ? match->Phase() : MatchPhase::Start);
        nlohmann::json banners = nlohmann::json::array();
        // One boolean for each entry of killsText, in order; an empty reference counts as not
        // shown and keeps its place.
        for (auto& b : controller->killsText) banners.push_back(Shown(b));
        report["popups"] = {{"win", Shown(controller->winPopup)},
                            {"winText", controller->text ? controller->text->text : ""},
                            {"revive", Shown(controller->revive)},
                            {"skills", Shown(controller->skillsPopUp)},
                            {"skillText", controller->skillText ? controller->skillText->text : ""},
                            {"banners", std::move(banners)}};
    }
    if (auto* roster = EnemysList::Instance()) {
        nlohmann::json riders = nlohmann::json::array();
        for (auto& ref : roster->enemyMainList) {
            EnemyMain* r = ref.Get();
            if (!r) {
                // A rider that is gone still takes a slot, so a position in this array equals the
                // position in enemyMainList. Skipping it would shift the riders after it.
                riders.push_back(nullptr);
                continue;
            }
            nlohmann::json rider = {{"index", r->index},
                                    {"name", r->nameText ? r->nameText->text : ""},
                                    {"isThisPlayer", r->isThisPlayer},
                                    {"model", r->model},
                                    {"scores", r->scores},
                                    {"speed", r->speed},
                                    {"cashSpeed", r->cashSpeed},
                                    {"distanceTargeting", r->distanceTargeting},
                                    {"aLive", r->aLive},
                                    {"canAttack", r->canAttack}};
            // The root built by BuildRider is the mount, so this is the rider's place in the
            // world. If the reference is empty, position and heading are both left out.
            if (SceneObject* mount = r->chicken.Get()) {
                rider["position"] = Array(mount->transform().Position());
                rider["heading"] = mount->transform().Rotation().YawDegrees();
            }
            // BuildBody lays the lance along its own y, so the second number is the length factor:
            // [1, 1.5, 1] is a lance half as long again.
            if (Collider* sword = r->sword.Get()) rider["lanceScale"] = Array(sword->GetTransform().LocalScale());
            // The scale multiplies the sprite's own size, which is not reported. A ring built for
            // a range of 10 is 20 across at scale 1 and 24 at scale 1.2.
            if (SceneObject* ring = r->circleParrent.Get()) rider["ringScale"] = Array(ring->transform().LocalScale());
            riders.push_back(std::move(rider));
        }
        report["riders"] = std::move(riders);
    }
    // The doubled braces matter: a list of key and value pairs becomes a JSON object, while a
    // single pair of braces would give the array ["position", [x, y, z]].
    if (auto* follow = CameraFollow::Instance()) report["camera"] = {{"position", Array(follow->GetTransform().Position())}};
    if (auto* scores = Scores::Instance()) {
        report["mode"] = scores->rules.mode;
        nlohmann::json rows = nlohmann::json::array();
        // A missing label becomes an empty string, so row numbers keep matching the scores list.
        for (auto& row : scores->scores) rows.push_back(row ? row->text : "");
        report["leaderboard"] = std::move(rows);
        report["timerText"] = scores->timerText ? scores->timerText->text : "";
        report["needScoresForWin"] = scores->needScoresForWin;
        report["destructObjectCount"] = scores->destructObjectCount;
        report["killsCount"] = scores->killsCount;
        // Counted by the match as its knock-outs are told.
        const Match* match = scores->TheMatch();
        // Without a match both numbers are 0, the same as for a match with no knock-outs yet.
        report["knockOuts"] = {{"count", match ? match->KnockOuts() : 0}, {"pointsMoved", match ? match->PointsMovedByKnockOuts() : 0}};
    }
    // The key appears only once the panel has figures; until then the report has no results at
    // all, even if the panel exists.
    if (const ResultsPanel* results = ResultsPanel::Instance())
        if (const auto f = results->Figures()) {
            // The lists are built before the large initialiser below so that they can be moved
            // into it.
            nlohmann::json bests = results->NewBests();
            nlohmann::json panel = nlohmann::json::array();
            for (const Ref<TextLabel>& line : results->lines) panel.push_back(line ? line->text : "");
            const LevelProgress level = results->Level();
            report["results"] = {{"finished", results->Finished()}, {"rank", f->rank},         {"riders", f->riders},
                                 {"points", f->points},             {"knockOuts", f->knockOuts}, {"longestStreak", f->longestStreak},
                                 {"timeAlive", f->timeAlive},       {"largestLead", f->largestLead}, {"newBests", std::move(bests)},
                                 {"level", level.level},            {"share", results->Share()},
                                 {"panel", std::move(panel)},       {"tied", f->tied},
                                 {"placeCounts", PlaceCounts(*f)},  {"xpGained", results->ExperienceGained()},
                                 {"levelBefore", results->LevelBefore()}, {"unlocked", results->Unlocked()},
                                 {"moments", results->Moments()},   {"goalsMet", results->GoalsMet()},   {"story", results->Story()}};
        }
    if (auto* panel = IndicatorPanel::Instance()) {
        nlohmann::json markers = nlohmann::json::array();
        for (std::size_t i = 0; i < panel->testIndicator2D.size(); ++i) {
            SceneObject* m = panel->testIndicator2D[i].Get();
            const Vec3 p = m ? m->transform().LocalPosition() : Vec3{};
            // The text list may be shorter than the marker list. With 5 markers and 3 labels,
            // markers 3 and 4 get an empty text instead of a read past the end.
            TextLabel* t = i < panel->testIndicator2D_text.size() ? panel->testIndicator2D_text[i].Get() : nullptr;
            // A missing marker is written as inactive at 0, 0, so indices still line up with
            // testIndicator2D.
            markers.push_back({{"active", m && m->activeSelf()}, {"x", p.x}, {"y", p.y}, {"text", t ? t->text : ""}});
        }
        report["indicators"] = std::move(markers);
    }
}

void AddTutorial(nlohmann::json& report, const Scene& scene) {
    Tutorial* tutorial = scene.FindObjectOfType<Tutorial>();
    if (!tutorial) return;
    const TextLabel* line = tutorial->upperText.Get();
    const Button* finish = tutorial->FinishButton().Get();
    // The button is judged by IsActiveAndEnabled, not by Shown, which looks only at an object's
    // own active flag. A missing button reads as false.
    report["tutorial"] = {{"step", tutorial->tutorialStep},
                          {"text", line ? line->text : ""},
                          {"finishButton", finish && finish->IsActiveAndEnabled()}};
}

// Nothing is written without a Fire in the scene. The figure and the shark are optional within the
// section, and their keys are missing when the objects are gone.
void AddSea(nlohmann::json& report, const Scene& scene) {
    const Fire* fire = scene.FindObjectOfType<Fire>();
    if (!fire) return;
    nlohmann::json sea = {{"progres", fire->Progres()},   {"shot", fire->Shot()},
                          {"paras", fire->Paras()},       {"stop", fire->stop},
                          {"sharkMove", fire->sharkMove}, {"winPanel", Shown(fire->WinPanel)},
                          {"losePanel", Shown(fire->LosePanel)}};
    if (const SceneObject* figure = fire->player.Get()) {
        sea["figure"] = Array(figure->transform().Position());
        sea["figureActive"] = figure->activeSelf();
    }
    if (const SceneObject* shark = fire->shark.Get()) sea["shark"] = Array(shark->transform().Position());
    std::vector<SceneObject*> fence;
    scene.FindAllWithTag("Fence", fence);
    int loose = 0;
    // A piece counts as loose when it carries a Rigidbody. The comparison adds 1 or 0, so 6 pieces
    // of which 2 have a body give 2.
    for (const SceneObject* piece : fence) loose += piece->GetComponent<Rigidbody>() != nullptr;
    sea["fenceLoose"] = loose;
    report["sea"] = std::move(sea);
}

// The walking character decides whether the section exists: without it the cameras, tiles and
// wanderer are not reported either.
void AddPlayground(nlohmann::json& report, const Scene& scene) {
    const characterMove* walker = scene.FindObjectOfType<characterMove>();
    if (!walker) return;
    nlohmann::json playground = {{"character", Array(walker->GetTransform().Position())}};
    std::vector<Camera*> cameras;
    scene.FindObjectsOfType(cameras);
    nlohmann::json views = nlohmann::json::array();
    // Disabled cameras found by the search are listed too, with shown set to false, so a reader
    // can tell which view is on.
    for (const Camera* c : cameras)
        views.push_back({{"name", c->Object().name}, {"position", Array(c->GetTransform().Position())}, {"shown", c->enabled()}});
    playground["cameras"] = std::move(views);
    // The pointer hides the JSON array of the same name, whose content has already been moved into
    // playground.
    if (const CameraSwitch* views = scene.FindObjectOfType<CameraSwitch>()) playground["view"] = views->ViewName();
    // The counter's text is read from a label on the same object; without one the key is left out.
    if (const FPS* counter = scene.FindObjectOfType<FPS>())
        if (const TextLabel* label = counter->Object().GetComponent<TextLabel>()) playground["fps"] = label->text;
    if (const TilesSpawner* strip = scene.FindObjectOfType<TilesSpawner>()) {
        nlohmann::json tiles = nlohmann::json::array();
        // Only the z of each tile is kept, as the strip runs along that axis. Tiles that are gone
        // are skipped, so unlike the riders, positions here need not match those in ActiveTiles.
        for (const ObjectRef& tile : strip->ActiveTiles())
            if (const SceneObject* t = tile.Get()) tiles.push_back(t->transform().Position().z);
        playground["tiles"] = std::move(tiles);
    }
    // Reads the mount of a single BotAI, which is enough for a scene with one wandering rider.
    if (const BotAI* wanderer = scene.FindObjectOfType<BotAI>())
        if (const SceneObject* mount = wanderer->chicken.Get()) playground["wanderer"] = Array(mount->transform().Position());
    report["playground"] = std::move(playground);
}
}  // namespace

// The account holds no pointer to a scene or roster: its callables capture nothing and look things
// up when called, so it can be made before the arena's objects exist.
SceneAccount ArenaAccount() {
    SceneAccount account;
    account.report = AddArena;
    // Each call makes a new MatchSummary over the given stream and hands its ownership to the
    // caller.
    account.narrator = [](std::FILE* out) -> std::unique_ptr<SceneNarrator> { return std::make_unique<MatchSummary>(out); };
    account.handPlayerToBot = [](Scene&) {
        EnemysList* roster = EnemysList::Instance();
        // Gives false when there is no roster; otherwise the answer is the roster's own.
        return roster && roster->HandPlayerToBot();
    };
    account.results = []() -> std::unique_ptr<SceneResults> { return std::make_unique<MatchResults>(); };
    return account;
}

// Starts from the arena's account, so the narrator, the hand-over and the results stay the same
// and only the report is replaced. The replacement must call AddArena itself, or the arena's keys
// would be lost.
SceneAccount TutorialAccount() {
    SceneAccount account = ArenaAccount();
    account.report = [](nlohmann::json& report, const Scene& scene) {
        AddArena(report, scene);
        AddTutorial(report, scene);
    };
    return account;
}

// Sets the report alone; the other members keep the defaults of SceneAccount, so a caller must
// allow for a scene without a narrator or results of its own.
SceneAccount SeaShotAccount() {
    SceneAccount account;
    account.report = AddSea;
    return account;
}

// Like the sea scene, it offers a report and nothing else.
SceneAccount PlaygroundAccount() {
    SceneAccount account;
    account.report = AddPlayground;
    return account;
}

}  // namespace tiltyard::content
