/*
 * Drives one mounted rider, the player's or a bot's, from set-up through its strikes to its
 * knock-out. Update steers the player's mount or lets a bot's wander. A bot's strikes come from a
 * chain of routines: WaitForStrike wanders, aims, starts the dash in MoveTo and later starts its
 * own successor. A dash opens the lance for a short window through AnimateHit and DisableSword.
 * HitIn makes the body a ragdoll, then DieFlyForward throws it and asks for a replacement. The
 * flag aLive, cleared there, holds back further strikes.
 */
#include "arena/EnemyMain.h"

#include <algorithm>

#include "arena/EnemysList.h"
#include "arena/PlayerController.h"
#include "arena/SceneBorders.h"
#include "cameras/CameraFollow.h"
#include "core/Random.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "arena/Tutorial.h"
#include "arena/ChikenCollision.h"
#include "arena/Scores.h"
#include "effects/RotateToCamera.h"

namespace tiltyard {
namespace {
using GameState = PlayerController::GameState;

constexpr float kTurnDegreesPerSecond = 500;
// Seconds the lance can hit after a strike begins. For a bot the end of this window also ends the
// dash.
constexpr float kLanceWindow = 0.7f;
constexpr float kAimSeconds = 0.4f;

// The seconds to the bot's next strike attempt, from the match's range.
float StrikeCycle(int slot) {
    const MatchRules::Habits h = Match::CurrentRules().HabitsOf(slot);
    return RandomFloat(h.strikeCycleLow, h.strikeCycleHigh);
}

// A frame delta of zero (a zero-length frame) must not make a wait of it endless.
float NonZeroDelta() {
    const float dt = FrameDelta();
    return dt > 0 ? dt : 1.0f / 60;
}
}  // namespace

void EnemyMain::Refs(RefVisitor& v) {
    VisitRefs(v, enemyMain, chikenCollision, player, chicken, lineRenderer, mainCollider, playerAnimator, horseAnimator,
              sword, nameText, variableJoystick, aimingTarget, circle, circleParrent, rbs, colls, enemysMains,
              particleSystem);
}

// --- set-up ---

void EnemyMain::Renew(const Component& original) {
    // The lists' storage is set aside while the base class renews the fields, then the new
    // contents are copied into it and swapped back. As long as they fit, nothing is allocated, and
    // the room reserved in OnMadeSpare survives the renewal.
    std::vector<Ref<Rigidbody>> keptBodies = std::move(rbs);
    std::vector<Ref<Collider>> keptColliders = std::move(colls);
    std::vector<Ref<EnemyMain>> keptRiders = std::move(enemysMains);
    Cloneable::Renew(original);
    keptBodies.assign(rbs.begin(), rbs.end());
    keptColliders.assign(colls.begin(), colls.end());
    keptRiders.assign(enemysMains.begin(), enemysMains.end());
    rbs.swap(keptBodies);
    colls.swap(keptColliders);
    enemysMains.swap(keptRiders);
}

void EnemyMain::OnMadeSpare(const Component&) {
    // Room for what set-up lists, so a spare's first ride grows nothing: the parts of its body
    // (its references still name the template's) and the other riders.
    if (SceneObject* body = player.Get()) {
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
        body->GetComponentsInChildren(bodies);
        body->GetComponentsInChildren(colliders);
        rbs.reserve(bodies.size());
        colls.reserve(colliders.size());
    }
    // ReloadList leaves this rider out, so the roster's full size is room enough.
    if (EnemysList* roster = EnemysList::Instance()) enemysMains.reserve(roster->enemyMainList.size());
}

void EnemyMain::OnCreate() {
    nameColor.a = 1;
    enemyMain = Object().GetComponentInParent<EnemyMain>();
    chikenCollision = Object().GetComponentInParent<ChikenCollision>();
    lineRenderer = Object().GetComponentInChildren<LineRenderer>();

    rbs.clear();
    colls.clear();
    if (SceneObject* body = player.Get()) {
        // Kept between riders: a replacement's set-up allocates nothing for the search.
        static std::vector<Rigidbody*> bodies;
        static std::vector<Collider*> colliders;
        bodies.clear();
        colliders.clear();
        body->GetComponentsInChildren(bodies);
        for (Rigidbody* rb : bodies) rbs.emplace_back(rb);
        body->GetComponentsInChildren(colliders);
        for (Collider* c : colliders) colls.emplace_back(c);
    }

    particleSystem = Object().GetComponentInChildren<ParticleEffect>();
    if (particleSystem) particleSystem->Stop();

    // While riding, the animation moves the bones; kinematic bodies follow it without being pushed
    // by physics. ActiveColliders(false) undoes this at the knock-out.
    for (auto& rb : rbs)
        if (rb) rb->SetKinematic(true);
    KeepBonesInWorld(false);

    // Colliders that are missing or switched off at creation leave the list, so the later changes
    // between trigger and solid pass them by.
    std::erase_if(colls, [](const Ref<Collider>& c) { return !c || !c->enabled(); });
    for (auto& c : colls) c->SetTrigger(true);

    if (isThisPlayer) variableJoystick = SceneJoystick();
    if (SceneObject* ring = circleParrent.Get()) circle = ring->GetComponentInChildren<Sprite>();
}

void EnemyMain::PrepareRider() {
    ShowAimLine(false);
    if (playerAnimator) playerAnimator->speed = 0.75f;
    if (sword) sword->SetEnabled(false);
    aLive = true;

    if (lineRenderer) lineRenderer->color = nameColor;

    if (!isThisPlayer) {
        timer = 0;
        nowMoving = true;
        movingTimer = RandomFloat(0.2f, 2);
        // One strike chain per bot: set-up runs again after every respawn of the player.
        StopRoutine(strikeChain_);
        strikeChain_ = {};
        ContinueStrikeChain(StrikeCycle(index));
    }

    ReloadList();
    if (particleSystem) particleSystem->startColor = nameColor;
    // Raises both ends of the aim line off the floor: by 0.5 for the player and about 0.67 for a
    // bot.
    posUp = isThisPlayer ? Vec3::Up() / 2 : Vec3::Up() / 1.5f;
    if (circle) circle->color = nameColor;
    NewPoint();

    cashSpeed = speed;
    if (sword) cashLocalScale = sword->Object().transform().LocalScale();

    // This flag makes CheckPositionOfPlayer use the mode's bounds. It is only ever switched on
    // here, so a value of true set elsewhere stands.
    if (Match::CurrentRules().fixedBounds) tutorial = true;
}

void EnemyMain::ReloadList() {
    enemysMains.clear();
    EnemysList* roster = EnemysList::Instance();
    if (!roster) return;
    for (const Ref<EnemyMain>& rider : roster->enemyMainList)
        if (rider && rider.Get() != this) enemysMains.push_back(rider);
}

// --- every frame ---

void EnemyMain::Update() {
    // In states other than running and won, such as before the start, riders are left as they are.
    PlayerController* pc = PlayerController::Instance();
    if (!pc) return;
    if (pc->Running()) {
        if (isThisPlayer)
            SteerPlayer();
        else
            WanderBot();
    } else if (pc->gameState == GameState::Win) {
        StopForWin();
    }
}

void EnemyMain::LateUpdate() {
    if (!aLive) ShowAimLine(false);
}

void EnemyMain::StopForWin() {
    // Update calls this on every frame of the won state, so each step must bear repeating. The two
    // handles are cleared because the routines they name have just been stopped.
    StopAllRoutines();
    strikeChain_ = {};
    lastCoroutine = {};
    nowMoving = false;
    canAttack = false;
    moveIt = false;
    HorseAnimator(true, 0);
    // A lance left live by a stopped lance window must not strike after the winner is named;
    // the lance of a rider that is down lies on the ground and keeps its collider.
    if (aLive && sword && sword->enabled()) sword->SetEnabled(false);
}

// A press starts the ride, holding steers it and a release strikes. Press and release are tested
// separately, so a tap that falls within one frame passes through both.
void EnemyMain::SteerPlayer() {
    SceneObject* mount = chicken.Get();
    if (!mount) return;
    Transform& t = mount->transform();

    if (Input().PointerDown()) {
        // A new press breaks off a dash under way and gives control back. The lance window is a
        // routine of its own and runs on to its end.
        if (lastCoroutine) StopRoutine(lastCoroutine);
        lastCoroutine = {};
        ShowAimLine(false);
        moveIt = true;
        HorseAnimator(false, 1);
    }
    if (Input().PointerUp()) {
        moveIt = false;
        ShowAimLine(false);
        // A rider that is down strikes no more: its lance lies on the ground.
        if (!canAttack || !aLive) return;
        // Searched again at the release because the target has moved since the line was drawn. If
        // nobody is in reach any more, the point is the mount's own position and the strike is
        // made on the spot.
        const Vec3 p = FindNearEnemy();
        lastCoroutine = StartRoutine(MoveTo(p, distanceTargeting));
    }

    if (moveIt && aLive) {
        float h = 0, v = 0;
        if (variableJoystick) {
            h = variableJoystick->Horizontal();
            v = variableJoystick->Vertical();
        } else if (Input().JoystickOverridden()) {
            h = Input().JoystickHorizontal();
            v = Input().JoystickVertical();
        }
        V3PlayerMove = Vec3::Forward() * v + Vec3::Right() * h;
        // The goal lies one stick deflection ahead: half a tilt puts it 0.5 away. The step is set
        // by speed alone, so at speed 5 and 60 frames a second the mount moves about 0.083 for a
        // half tilt and a full one alike.
        aab = t.Position() + V3PlayerMove;
        aab.y = 1;
        step = speed * FrameDelta();
        // Must come before the step: it pulls back the goal, not a mount that has already moved.
        CheckPositionOfPlayer();
        const Vec3 moved = StepTowards(t.Position(), aab, step);
        t.SetPosition(moved);
        t.SetRotation(FacingRotation(aab - moved, t.Rotation()));

        const Vec3 target = FindNearEnemy();
        // FindNearEnemy answers with the mount's own position when it finds nobody, so equal
        // positions mean there is no target.
        if (!PositionsEqual(target, t.Position())) {
            canAttack = true;
            ShowAimLine(true);
            if (lineRenderer) {
                lineRenderer->SetPosition(0, t.Position() + posUp);
                lineRenderer->SetPosition(1, target + posUp);
            }
        } else {
            ShowAimLine(false);
            canAttack = false;
        }
    } else {
        ShowAimLine(false);
    }
}

void EnemyMain::WanderBot() {
    // The timer counts riding time. Once it passes movingTimer the bot stands still until a strike
    // routine resets it.
    if (!nowMoving || timer > movingTimer) return;
    SceneObject* mount = chicken.Get();
    if (!mount) return;
    Transform& t = mount->transform();
    const float dt = FrameDelta();

    ShowAimLine(false);
    HorseAnimator(false, 1);
    timer += dt;

    const Quat rotation = t.Rotation();
    V3PlayerMove = Normalized(V3newPos - t.Position());
    lookRotation = FacingRotation(V3PlayerMove, rotation);
    angle = RotationAngle(rotation, lookRotation);
    // Turns at a steady rate whatever the angle. A turn of 90 degrees needs 90 / 500 = 0.18
    // seconds, so a frame of 1/60 second covers about 0.093 of it, or 8.3 degrees. The share is
    // capped at 1 so that a long frame does not overshoot, and a zero angle skips the division.
    timeToComplete = angle / kTurnDegreesPerSecond;
    donePercentage = timeToComplete > 0 ? std::min(1.0f, dt / timeToComplete) : 1.0f;
    t.SetRotation(SphericalBlend(rotation, lookRotation, donePercentage));

    V3newPos.y = 1;
    t.SetPosition(StepTowards(t.Position(), V3newPos, speed * dt));
    if (Distance(t.Position(), V3newPos) <= kReachedDistance) {
        // Reaching the goal restarts the riding time, so the bot sets off for the next point with
        // a full movingTimer.
        timer = 0;
        NewPoint();
    }
}

// Picks a bot's next goal: the nearest rider if the match lets bots chase and one is in range,
// else the farthest standing prop, else a random floor point. The goal is a fixed place, so a
// chased rider that moves on is not followed until the next choice.
void EnemyMain::NewPoint() {
    Scores* scores = Scores::Instance();
    SceneObject* mount = chicken.Get();
    if (const float chase = Match::CurrentRules().HabitsOf(index).botChaseRange; chase > 0 && !isThisPlayer && mount)
        if (SceneObject* other = NearestRider(chase, false)) {
            const Vec3 p = other->transform().Position();
            V3newPos = {p.x, 1, p.z};
            return;
        }
    // With nine or fewer props listed, bots roam at random instead of all heading for the last
    // few.
    if (scores && mount && scores->destructObject.size() >= 10) {
        const Vec3 from = mount->transform().Position();
        SceneObject* farthest = nullptr;
        // Below any real distance, so even a prop right under the mount can be chosen.
        float best = -1;
        // The farthest standing prop; the first of equals, as a stable ordering would give.
        for (auto& prop : scores->destructObject) {
            SceneObject* o = prop.Get();
            if (!o) continue;
            const float d = Distance(from, o->transform().Position());
            if (d > best) {
                best = d;
                farthest = o;
            }
        }
        if (farthest) {
            const Vec3 p = farthest->transform().Position();
            V3newPos = {p.x, 1, p.z};
            return;
        }
    }
    V3newPos = SceneBorders::RandomFloorPoint();
}

void EnemyMain::CheckPositionOfPlayer() {
    SceneObject* mount = chicken.Get();
    if (!mount) return;
    const Vec3 here = mount->transform().Position();
    float minX, maxX, minZ, maxZ;
    if (tutorial) {
        // The mode's fixed bounds, whatever the border objects say.
        const MatchRules& rules = Match::CurrentRules();
        minX = rules.boundsMin.x, maxX = rules.boundsMax.x, minZ = rules.boundsMin.z, maxZ = rules.boundsMax.z;
    } else {
        SceneBorders* borders = SceneBorders::Instance();
        if (!borders) return;
        const Vec3 lo = borders->Min(), hi = borders->Max();
        minX = lo.x, maxX = hi.x, minZ = lo.z, maxZ = hi.z;
    }
    // Each axis is checked alone, so a mount riding slantwise into a border slides along it. With
    // a limit of x = 10, a mount at (9.9, 0) with its goal at (10.4, 0.5) gets (9.9, 0.5).
    // Touching the limit already counts as outside.
    if (aab.x <= minX || aab.x >= maxX) aab.x = here.x;
    if (aab.z <= minZ || aab.z >= maxZ) aab.z = here.z;
}

// Returns where to strike, or the mount's own position when nobody is in reach. Callers rely on
// its side effects too: it sets canAttack and aimingTarget together with the result.
Vec3 EnemyMain::FindNearEnemy() {
    SceneObject* mount = chicken.Get();
    if (!mount) return Vec3::Zero();
    const Vec3 here = mount->transform().Position();

    // Hidden mounts (the tutorial hides the opponents) are never aimed at.
    if (SceneObject* aimed = aimingTarget.Get(); aimed && aimed->activeInHierarchy()) {
        const Vec3 there = aimed->transform().Position();
        // The present target is kept while it stays in reach, even if another rider comes nearer,
        // so the aim does not jump between two at similar distances.
        if (Distance(here, there) <= distanceTargeting) {
            canAttack = true;
            return there;
        }
    }

    // The search looks 2 beyond the reach, but the test after it accepts only what is within. With
    // a reach of 8, a rider at 9 is noted in distanc and still not aimed at. ThrowRider later
    // reads the striker's distanc as the strength of the blow.
    distanc = distanceTargeting + 2;
    SceneObject* candidate = nullptr;
    if (EnemysList* roster = EnemysList::Instance()) {
        for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
            EnemyMain* rider = ref.Get();
            if (!rider || rider == this || !rider->aLive) continue;
            SceneObject* other = rider->chicken.Get();
            if (!other || !other->activeInHierarchy()) continue;
            const float d = Distance(here, other->transform().Position());
            if (d < distanc) {
                distanc = d;
                candidate = other;
            }
        }
    }
    if (candidate && distanc <= distanceTargeting) {
        aimingTarget = candidate;
        canAttack = true;
        return candidate->transform().Position();
    }
    aimingTarget = nullptr;
    canAttack = false;
    ShowAimLine(false);
    return here;
}

// Unlike FindNearEnemy it changes no aiming state, so NewPoint can use it just to choose a goal.
// With richest set, the highest score in range wins and distance only settles ties.
SceneObject* EnemyMain::NearestRider(float within, bool richest) const {
    SceneObject* mount = chicken.Get();
    EnemysList* roster = EnemysList::Instance();
    if (!mount || !roster) return nullptr;
    const Vec3 here = mount->transform().Position();
    SceneObject* best = nullptr;
    float bestDistance = 0;
    int bestScore = 0;
    for (const Ref<EnemyMain>& ref : roster->enemyMainList) {
        EnemyMain* rider = ref.Get();
        if (!rider || rider == this || !rider->aLive) continue;
        SceneObject* other = rider->chicken.Get();
        if (!other || !other->activeInHierarchy()) continue;
        const float d = Distance(here, other->transform().Position());
        if (d > within) continue;
        // Riders with 30 points at distance 4 and 50 points at distance 7: the richest search
        // takes the second, the plain one the first. On a full tie the earlier one in the roster
        // stays.
        const bool better = !best || (richest && rider->scores != bestScore ? rider->scores > bestScore : d < bestDistance);
        if (better) {
            best = other;
            bestDistance = d;
            bestScore = rider->scores;
        }
    }
    return best;
}

// Keeps FindNearEnemy's contract, the mount's own position meaning no target, but chooses by the
// bot's habits. Here too a target still in reach is kept before a new one is sought.
Vec3 EnemyMain::FindBotTarget() {
    const MatchRules::BotTarget choice = Match::CurrentRules().HabitsOf(index).botTarget;
    if (choice == MatchRules::BotTarget::Nearest) return FindNearEnemy();
    SceneObject* mount = chicken.Get();
    if (!mount) return Vec3::Zero();
    const Vec3 here = mount->transform().Position();
    if (SceneObject* aimed = aimingTarget.Get(); aimed && aimed->activeInHierarchy() &&
                                                Distance(here, aimed->transform().Position()) <= distanceTargeting) {
        canAttack = true;
        return aimed->transform().Position();
    }
    SceneObject* target = nullptr;
    if (choice == MatchRules::BotTarget::PropsFirst) {
        // A standing prop in reach is charged before any rider.
        float nearest = distanceTargeting;
        if (Scores* scores = Scores::Instance())
            for (auto& prop : scores->destructObject)
                if (SceneObject* o = prop.Get(); o && o->activeInHierarchy()) {
                    const float d = Distance(here, o->transform().Position());
                    // Starting from the reach itself, the test both limits the range and finds the
                    // nearest; a prop exactly at the limit still counts.
                    if (d <= nearest) {
                        nearest = d;
                        target = o;
                    }
                }
        // With no prop in reach the bot turns on riders after all.
        if (!target) return FindNearEnemy();
    } else {
        // The remaining choice goes for the rider with the highest score in reach.
        target = NearestRider(distanceTargeting, true);
    }
    aimingTarget = target;
    canAttack = target != nullptr;
    if (!target) {
        ShowAimLine(false);
        return here;
    }
    return target->transform().Position();
}

// Two pairs are used here: false with 1 while the mount runs, true with 0 while it stands.
void EnemyMain::HorseAnimator(bool _state, float _sp) {
    if (!horseAnimator) return;
    horseAnimator->SetFloat("Speed_f", _sp);
    horseAnimator->SetBool("Eat_b", _state);
}

void EnemyMain::ShowAimLine(bool shown) {
    if (lineRenderer) lineRenderer->SetEnabled(shown);
}

std::string EnemyMain::ShownName() const { return nameText ? nameText->text : std::string(); }

MatchEvent EnemyMain::Event(MatchEvent::Kind kind) const {
    MatchEvent e;
    e.kind = kind;
    e.slot = index;
    e.name = ShownName();
    e.isThisPlayer = isThisPlayer;
    if (const SceneObject* mount = chicken.Get()) {
        const Vec3 p = mount->transform().Position();
        e.x = p.x;
        e.z = p.z;
    }
    return e;
}

void EnemyMain::TakeUpgrade(Upgrade upgrade, int sector) {
    Transform* lance = sword ? &sword->Object().transform() : nullptr;
    Transform* ring = circleParrent ? &circleParrent->transform() : nullptr;
    // The scales are read from the scene first, so the upgrade builds on what the lance and ring
    // have now. Afterwards only the part this upgrade concerns is written back.
    if (lance) lanceScale = lance->LocalScale();
    if (ring) ringScale = ring->LocalScale();
    rules::ApplyUpgrade(*this, upgrade);
    if (lance && upgrade == Upgrade::WeaponLength) lance->SetLocalScale(lanceScale);
    if (ring && upgrade == Upgrade::AttackRange) ring->SetLocalScale(ringScale);
    if (Match* match = Match::Current()) {
        MatchEvent e = Event(MatchEvent::Kind::Upgraded);
        e.upgrade = upgrade;
        e.sector = sector;
        match->Add(std::move(e));
    }
}

bool EnemyMain::AimLineShown() const { return lineRenderer && lineRenderer->enabled(); }

// --- strikes ---

Routine EnemyMain::MoveTo(Vec3 _vector3, float _speed) {
    // A rider that is down never dashes (a bot's strike may resume after its knock-out).
    if (!aLive) co_return;
    // Starts the lance window beside the dash, not after it. For a bot, that routine stops this
    // one when the window closes.
    AnimateHit();
    if (isThisPlayer)
        moveIt = false;
    else
        nowMoving = false;
    HorseAnimator(false, 1);

    SceneObject* mount = chicken.Get();
    if (!mount) co_return;
    const Vec3 start = mount->transform().Position();
    // The dash keeps the mount's starting height, so the target's height neither lifts it nor
    // keeps it from arriving.
    const Vec3 targetPos{_vector3.x, start.y, _vector3.z};
    mount->transform().SetRotation(FacingRotation(_vector3 - start, mount->transform().Rotation()));
    aimingTarget = nullptr;

    for (;;) {
        // Fetched anew after every wait, since the mount may have gone or the rider been knocked
        // out in between.
        mount = chicken.Get();
        if (!mount || !aLive) break;
        Transform& t = mount->transform();
        if (Distance(t.Position(), targetPos) <= kReachedDistance) break;
        // Callers pass the aiming reach as the speed, so a full reach takes about one second. With
        // a reach of 8, a target 4 away is met in half a second.
        t.SetPosition(StepTowards(t.Position(), targetPos, _speed * FrameDelta()));
        co_await WaitForEndOfFrame();
    }
}

void EnemyMain::AnimateHit() {
    if (playerAnimator) playerAnimator->SetTrigger("attack");
    if (chicken) Audio().Play("strike", chicken->transform().Position());
    StartRoutine(DisableSword());
}

Routine EnemyMain::DisableSword() {
    if (sword) sword->SetEnabled(true);
    if (particleSystem) particleSystem->Play();
    co_await WaitForSeconds(kLanceWindow);
    // Once the rider is down its lance lies on the ground and must keep its collider.
    if (aLive) {
        if (sword) sword->SetEnabled(false);
        if (particleSystem) particleSystem->Stop();
    }
    if (isThisPlayer) co_return;
    // From here on the bot goes back to wandering, even if it was knocked out during the window:
    // its mount then wanders on without it.
    timer = 0;
    movingTimer = RandomFloat(0.2f, 2);
    nowMoving = true;
    HorseAnimator(true, 0);
    // The lance is closed by now, so a dash that has not arrived is cut short; left running, it
    // would fight WanderBot over the mount's position.
    if (lastCoroutine) StopRoutine(lastCoroutine);
    lastCoroutine = {};
    NewPoint();
}

// The handle is kept so that PrepareRider can stop the chain before starting another.
void EnemyMain::ContinueStrikeChain(float time) { strikeChain_ = StartRoutine(WaitForStrike(time)); }

Routine EnemyMain::WaitForStrike(float time) {
    PlayerController* pc = PlayerController::Instance();
    // The chain simply ends here when the rider is down or the match is not running; PrepareRider
    // starts a new one.
    if (!aLive || !pc || !pc->Running()) co_return;

    float currTime = 0;
    // Measured once and used both as the wait and as the count, so the aiming ends after a set
    // number of rounds: at 1/60 second, about 25 for the 0.4 seconds.
    const float deltaTime = NonZeroDelta();
    const WaitForSeconds aimWait(deltaTime);

    timer = 0;
    nowMoving = true;
    // The same random length limits WanderBot and times the wait below, so the bot rides until it
    // is time to aim.
    movingTimer = RandomFloat(0.2f, time);
    co_await WaitForSeconds(movingTimer);

    nowMoving = false;
    HorseAnimator(true, 0);

    while (currTime <= kAimSeconds) {
        if (!aLive) co_return;
        currTime += deltaTime;
        SceneObject* mount = chicken.Get();
        canAttack = mount && !PositionsEqual(FindBotTarget(), mount->transform().Position());
        SceneObject* aimed = aimingTarget.Get();
        // Losing the target at any point while aiming gives up the attempt. A fresh cycle is
        // started before this routine ends, or the bot would not strike again.
        if (!canAttack || !aimed) {
            ContinueStrikeChain(StrikeCycle(index));
            co_return;
        }
        ShowAimLine(true);
        const Vec3 here = mount->transform().Position();
        const Vec3 there = aimed->transform().Position();
        if (lineRenderer) {
            lineRenderer->SetPosition(0, here + posUp);
            lineRenderer->SetPosition(1, there + posUp);
        }
        mount->transform().SetRotation(FacingRotation(there - here, mount->transform().Rotation()));
        co_await aimWait;
    }

    co_await WaitForEndOfFrame();

    if (SceneObject* aimed = aimingTarget.Get()) {
        // The place is fixed now and the dash does not follow, so a target that keeps moving can
        // get away.
        const Vec3 p = aimed->transform().Position();
        aimingTarget = nullptr;
        ShowAimLine(false);
        lastCoroutine = StartRoutine(MoveTo(p, distanceTargeting));
    } else {
        // The chain goes on from the cycle started here; forking it would give the bot two.
        ContinueStrikeChain(StrikeCycle(index));
        co_return;
    }
    // The rest after a strike is half the cycle. With a time of 4, the bot wanders for 0.2 to 4
    // seconds, aims for about 0.4, and 2 seconds after starting the dash begins the next cycle.
    co_await WaitForSeconds(time * 0.5f);
    ContinueStrikeChain(StrikeCycle(index));
}

// --- knock-out ---

void EnemyMain::HitIn(EnemyMain& _deliver) {
    // Never knocked out twice before the replacement comes: one knock-out, one replacement.
    if (!aLive) return;
    if (chicken) Audio().Play("knockout", chicken->transform().Position());
    // Scored before DieFlyForward, which may end the match or call in the replacement; the points
    // must be settled by then.
    if (Scores* board = Scores::Instance()) board->DecreaseScores(*this, _deliver);
    if (mainCollider) mainCollider->SetEnabled(false);
    ActiveColliders(false);
    // The animator would go on posing the bones and hold the ragdoll back, so it is off before the
    // throw.
    if (playerAnimator) playerAnimator->SetEnabled(false);
    DieFlyForward(horseAnimator.Get(), _deliver, sword.Get());
}

void EnemyMain::KeepBonesInWorld(bool inWorld) {
    Collider* lance = sword.Get();
    Rigidbody* lanceBody = lance ? lance->AttachedBody() : nullptr;
    // The lance's body is left out: its contacts are what knock other riders out, so it must stay
    // in the physics world while its rider rides.
    for (auto& rb : rbs)
        if (rb && rb.Get() != lanceBody) rb->SetInWorld(inWorld);
}

// True stands for riding, with triggers and kinematic bodies; false for the ragdoll, with solid
// colliders moved by physics.
void EnemyMain::ActiveColliders(bool enable) {
    // A riding rider's bones only follow its animation and meet nothing the match counts: they
    // stay out of the physics world until the throw, and through it when nobody watches: the
    // thrown body then meets nothing at all.
    KeepBonesInWorld(!enable && Runtime::PresentationWatched());
    for (auto& c : colls)
        if (c) c->SetTrigger(enable);
    // Switched all together, the ragdoll is rebuilt in the world once.
    for (auto& rb : rbs)
        if (rb) rb->SetKinematic(enable);
    for (auto& rb : rbs) {
        if (!rb) continue;
        rb->Sleep();
        // A ragdoll piece outside the throw's reach must still fall.
        if (!enable) rb->WakeUp();
    }
    // The hit volume may be among the colliders just made solid, so it is set back to a trigger
    // whichever way the body was switched.
    if (mainCollider) mainCollider->SetTrigger(true);
}

Joystick* EnemyMain::SceneJoystick() {
    // A respawned player's rider takes the stick from the rider it replaces; only the first
    // rider looks for it in the scene.
    PlayerController* controller = PlayerController::Instance();
    EnemyMain* current = controller ? controller->playerMain.Get() : nullptr;
    if (current && current != this)
        if (Joystick* stick = current->variableJoystick.Get(); stick && stick->Object().activeInHierarchy()) return stick;
    return GetScene().FindObjectOfType<Joystick>();
}

void EnemyMain::DieFlyForward(Animator* _horseAnimator, EnemyMain& _deliver, Collider* _sword) {
    // Cleared before anything else, so that whatever runs from here on, the count of mounted
    // riders included, finds this one down.
    aLive = false;
    if (SceneObject* ring = circleParrent.Get()) ring->SetActive(false);

    if (nameText) {
        if (auto* holder = nameText->Object().GetComponentInParent<RotateToCamera>()) {
            // The name flies with the ragdoll's torso, the body its limbs hang from.
            Rigidbody* torso = player ? player->GetComponent<Rigidbody>() : nullptr;
            if (torso) holder->Object().transform().SetParent(&torso->Object(), true);
        }
    }

    SceneObject* mount = chicken.Get();
    if (isThisPlayer) {
        if (CameraFollow* camera = CameraFollow::Instance()) camera->ResetOffset();
        if (mount) {
            // Where the player fell is noted before Revive is called further down.
            v3LastTransformPosition = mount->transform().Position();
            q3LastTransformRotation = mount->transform().Rotation();
        }
    }

    if (AimLineShown()) ShowAimLine(false);
    // The body leaves the mount but keeps its place in the world; still attached, it would be
    // dragged along by a mount that wanders on.
    if (SceneObject* body = player.Get()) body->transform().SetParent(nullptr, true);

    if (_horseAnimator) {
        _horseAnimator->SetFloat("Speed_f", 0);
        _horseAnimator->SetBool("Eat_b", true);
    }
    HorseAnimator(true, 0);

    ThrowRider(_deliver, _sword);

    // What follows depends on the mode: without revives the rider stays out and the match may end,
    // otherwise the player is revived by the controller and a bot is replaced by the roster.
    const MatchRules& rules = Match::CurrentRules();
    if (!rules.revives) {
        // Out for good: the player watches the rest; the last one mounted may end the match.
        if (rules.endsOnLastMounted)
            if (PlayerController* pc = PlayerController::Instance()) pc->CheckLastMounted();
    } else if (isThisPlayer) {
        if (PlayerController* pc = PlayerController::Instance()) pc->Revive();
    } else if (EnemysList* roster = EnemysList::Instance()) {
        roster->RespawnEnemy(*this);
    }
    StartRoutine(ChangeTarget());
}

void EnemyMain::ThrowRider(const EnemyMain& striker, Collider* lance) {
    if (SceneObject* strikerMount = striker.chicken.Get()) {
        const Vec3 centre = strikerMount->transform().Position();
        // The strength grows with the distance from the striker's last search for a target: 6
        // gives an impulse of 60. The blast is centred on the striker's mount, so the pieces fly
        // away from it, and those more than 5 away merely fall.
        const float strength = striker.distanc * 10;
        for (auto& rb : rbs)
            if (rb) rb->AddExplosionForce(strength, centre, 5, 1, ForceMode::Impulse);
    }

    if (lance) {
        SceneObject& thrown = lance->Object();
        // EnemyCollision counts contacts with the tag "Weapon" alone, so with this tag the fallen
        // lance knocks nobody out.
        thrown.tag = "Hit";
        lance->SetEnabled(true);
        thrown.transform().SetParent(nullptr, true);
        // No longer a trigger, the lance is solid and can come to rest on the ground.
        lance->SetTrigger(false);
        Rigidbody* body = thrown.GetComponent<Rigidbody>();
        // The lance may have no body of its own; then the one its collider is attached to is let
        // fall.
        if (!body) body = lance->AttachedBody();
        if (body) {
            body->SetUseGravity(true);
            body->SetKinematic(false);
            // A dropped lance strikes nothing; unwatched, it need not fall either.
            if (!Runtime::PresentationWatched()) body->SetInWorld(false);
            body->WakeUp();
        }
    }
}

Routine EnemyMain::ChangeTarget() {
    // The player's camera turns to the thrown body half a second after the fall. For a bot the
    // routine ends without effect.
    co_await WaitForSeconds(0.5f);
    if (isThisPlayer)
        if (CameraFollow* camera = CameraFollow::Instance()) camera->player = player;
}

}  // namespace tiltyard
