#pragma once
#include <vector>

#include "core/Math.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/Sprite.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"
#include "arena/Match.h"

namespace tiltyard {

class ChikenCollision;
class Tutorial;

// A rider: a mount carrying a rider body with a lance, the player's or a bot. What the match
// knows of it (slot, score, speeds, reach, alive) is its record; the rest is its body and its
// steering.
class EnemyMain : public Cloneable<EnemyMain, Behaviour>, public RiderRecord {
public:
    Ref<EnemyMain> enemyMain;
    Ref<ChikenCollision> chikenCollision;
    ObjectRef player;
    ObjectRef chicken;
    Ref<LineRenderer> lineRenderer;
    Ref<Collider> mainCollider;
    bool moveIt = false;
    Ref<Animator> playerAnimator;
    Ref<Animator> horseAnimator;
    Ref<Collider> sword;
    Ref<TextLabel> nameText;
    Ref<Joystick> variableJoystick;
    ObjectRef aimingTarget;
    float movingTimer = 4;
    float timer = 0;
    Vec3 V3newPos;
    bool nowMoving = false;
    Ref<Sprite> circle;
    ObjectRef circleParrent;
    std::vector<Ref<Rigidbody>> rbs;
    std::vector<Ref<Collider>> colls;
    RoutineHandle lastCoroutine;
    Vec3 V3PlayerMove;
    Vec3 aab;
    Quat lookRotation;
    float angle = 0;
    float timeToComplete = 0;
    float donePercentage = 0;
    float step = 0;
    Vec3 v3LastTransformPosition;
    Quat q3LastTransformRotation;
    std::vector<Ref<EnemyMain>> enemysMains;
    float distanc = 0;
    Ref<ParticleEffect> particleSystem;
    Vec3 posUp;
    bool canAttack = false;
    bool tutorial = false;

    // Set-up, steering, wandering, targeting
    void OnCreate() override;
    void BeforeFirstFrame() override { PrepareRider(); }
    void Update() override;
    void LateUpdate() override;
    void PrepareRider();
    void ReloadList();
    void NewPoint();
    void CheckPositionOfPlayer();
    Vec3 FindNearEnemy();
    // A bot's aim by the match's choice: the nearest rider (FindNearEnemy), the richest rider in
    // reach, or a standing prop in reach before any rider.
    Vec3 FindBotTarget();
    // The nearest riding opponent's mount within `within` (the one holding most points when
    // `richest`, the nearest of equals), or none.
    SceneObject* NearestRider(float within, bool richest) const;
    void HorseAnimator(bool _state, float _sp);

    // Strike dash and bot attack loop
    Routine MoveTo(Vec3 _vector3, float _speed);
    void AnimateHit();
    Routine DisableSword();
    Routine WaitForStrike(float time);

    // Being struck
    void HitIn(EnemyMain& _deliver);
    void ActiveColliders(bool enable);
    // The ragdoll's bones (the lance aside) in the physics world or kept out of it.
    void KeepBonesInWorld(bool inWorld);
    void DieFlyForward(Animator* _horseAnimator, EnemyMain& _deliver, Collider* _sword);
    // The one place a knocked-out rider is thrown: its bones blown away from the striker, its
    // lance loose and falling.
    void ThrowRider(const EnemyMain& striker, Collider* lance);
    Routine ChangeTarget();

    // The name the rider's label shows.
    std::string ShownName() const;
    // An event about this rider: its slot, name and where its mount stands.
    MatchEvent Event(MatchEvent::Kind kind) const;
    // One upgrade by the match's table, onto the lance and the ring as well; `sector` is the
    // wheel's for the player (0 for a bot's).
    void TakeUpgrade(Upgrade upgrade, int sector);

    // The aim line is shown while its renderer is enabled.
    void ShowAimLine(bool shown);
    bool AimLineShown() const;
    // The handle of the bot's one strike chain (its latest cycle), so set-up can replace it.
    RoutineHandle StrikeChain() const { return strikeChain_; }

    void Refs(RefVisitor& v) override;
    // A fresh copy whose lists keep the room they had.
    void Renew(const Component& original) override;
    void OnMadeSpare(const Component& original) override;

private:
    // The on-screen stick that steers the player's rider.
    Joystick* SceneJoystick();
    void SteerPlayer();
    void WanderBot();
    void StopForWin();
    // Start the next cycle of this bot's strike chain and remember it as the chain.
    void ContinueStrikeChain(float time);
    RoutineHandle strikeChain_;
};

}  // namespace tiltyard
