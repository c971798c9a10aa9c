#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "arena/Match.h"

namespace tiltyard {

class EnemyMain;
class Tutorial;

// The scoreboard of an arena scene: points, the knock-out transfer, the leaderboard rows, the
// countdown, the player's kill streak, bots' upgrades and the props still standing.
class Scores : public Cloneable<Scores, Behaviour>, public Singleton<Scores> {
public:
    Ref<TextLabel> timerText;
    int timer = 0;
    std::vector<Ref<TextLabel>> scores;
    std::string s;
    int needScoresForWin = 0;
    Ref<TextLabel> needForWinText;
    float percentNeed = 98;

private:
    Ref<Tutorial> tutorial;

public:
    bool startKillTimer = false;
    // Props still standing, in the order they registered; no duplicates.
    std::vector<ObjectRef> destructObject;
    int destructObjectCount = 0;
    Rgba playerColor = Rgba::White();
    Rgba enemyColor = Rgba::White();
    Rgba timerColor = Rgba::White();
    std::vector<Ref<Image>> backGround;
    float killTimer = 10;
    float previusKillTimer = 0;
    int killsCount = 0;

    ~Scores() override;
    void OnCreate() override;
    void BeforeFirstFrame() override;
    void Update() override;

    void SortList();
    void IncreaseScores(int score, EnemyMain& enemyMain);
    // A smashed prop or chest: the rider takes the points and as many percent of speed.
    void Smashed(EnemyMain& rider, int points, const char* what, Vec3 at);
    void DecreaseScores(EnemyMain& from, EnemyMain& to);
    void IncreaseSpeed(EnemyMain& _eM, float percent);
    void HideScores(bool hide, int count);

    // Set operations on destructObject: adding twice keeps one entry, removing an absent
    // prop is fine. Both refresh destructObjectCount.
    void AddDestructObject(SceneObject& prop);
    void RemoveDestructObject(SceneObject& prop);
    bool HasDestructObject(const SceneObject& prop) const;

    // "mm:ss", each part at least two digits.
    static std::string CountdownText(int seconds);
    // "name : score".
    static std::string RowText(std::string_view name, int score);
    static void WriteRowText(std::string& out, std::string_view name, int score);
    // The tutorial's score test: the target reached, or any positive score for a target of 0.
    static bool ReachesTarget(int score, int target);
    // The lesson's score step is over: the target becomes the rules' resting one and the guide
    // moves on. Only the tutorial's rules have such a step.
    void StepTargetReached();

    // How this scene's match is decided; the scene builder sets it before the scene starts.
    MatchRules rules = MatchRules::Arena();
    // The match this scoreboard started (null before its set-up).
    Match* TheMatch() const { return match_; }


    void Refs(RefVisitor& v) override { VisitRefs(v, timerText, scores, needForWinText, tutorial, destructObject, backGround); }

private:
    void EnemySkills(EnemyMain& _em);
    Match* match_ = nullptr;
    int ridersOut_ = 0;
    bool targetPassed_ = false;
    Routine Timer();
    void ShowCountdown();
    // Reports once when the rows and the riders differ in number (a content error).
    void CheckRows(std::size_t riders);
    bool rowsReported_ = false;
    static bool InArena(const EnemyMain& rider);
    int RidersInArena() const;
    // Riders in the arena at the last sort; -1 before the first.
    int ridersInArena_ = -1;
};

}  // namespace tiltyard
