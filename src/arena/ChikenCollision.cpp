/*
 * Decides what happens when a rider's mount runs into something, by the tag of the object touched.
 * A fence halts a bot, while a prop or chest is switched off, bursts into debris, sounds and is
 * credited to the rider through Scores. The rider is found once, at creation, among the object's
 * parents.
 */
#include "arena/ChikenCollision.h"

#include "arena/EnemyMain.h"
#include "arena/PlayerController.h"
#include "arena/Scores.h"
#include "effects/EffectPools.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/audio/AudioCues.h"

namespace tiltyard {

void ChikenCollision::OnCreate() { enemyMain = Object().GetComponentInParent<EnemyMain>(); }

void ChikenCollision::OnTriggerEnter(Collider& other) {
    EnemyMain* rider = enemyMain.Get();
    if (!rider) return;
    SceneObject& touched = other.Object();
    if (touched.CompareTag("Fance")) {
        // Tested before the checks for a fallen rider or a finished match, so the fence halts a
        // riderless mount as well. A halted bot stands until its strike routines set nowMoving
        // again.
        if (!rider->isThisPlayer) rider->nowMoving = false;
    } else if (!rider->aLive || PlayerController::MatchWon()) {
        // A riderless mount may wander on until it is replaced, but it smashes nothing: the
        // points would go to a rider on the ground and vanish with it. After the win the
        // props stand: the leaderboard is final.
        return;
    } else if (touched.CompareTag("Destruct")) {
        SmashProp(touched, *rider);
    } else if (touched.CompareTag("DestructChest")) {
        SmashChest(touched, *rider);
    }
}

void ChikenCollision::SmashProp(SceneObject& prop, EnemyMain& rider) {
    prop.SetActive(false);
    Scores* scores = Scores::Instance();
    // The prop must be off the list before NewPoint runs below: that picks the farthest listed
    // prop and could otherwise send the bot to this one.
    if (scores) scores->RemoveDestructObject(prop);

    const Vec3 at = prop.transform().Position();
    Audio().Play("smash", at);
    EffectPools* pools = EffectPools::Instance();
    if (pools) {
        go = pools->GetFromPullDestroingObjects(at, rider.nameColor);
        if (SceneObject* debris = go.Get()) debris->transform().SetPosition(at);
    }
    const int points = Match::CurrentRules().propPoints;
    if (rider.isThisPlayer) {
        if (pools) pools->GetFromPullscorePrefabs(at, rider.nameColor, points);
    } else {
        // The bot's goal may have been this prop, so it chooses another at once.
        rider.NewPoint();
    }
    if (scores) scores->Smashed(rider, points, "prop", at);
}

void ChikenCollision::SmashChest(SceneObject& chest, EnemyMain& rider) {
    chest.SetActive(false);
    const MeshRenderer* renderer = chest.GetComponent<MeshRenderer>();
    // Debris takes the chest's own colour; a chest without a renderer falls back to the rider's.
    const Rgba chestColor = renderer ? renderer->color : rider.nameColor;

    const Vec3 at = chest.transform().Position();
    const int points = Match::CurrentRules().chestPoints;
    Audio().Play("chest", at);
    if (EffectPools* pools = EffectPools::Instance()) {
        go = pools->GetFromPullDestroingObjects(at, chestColor);
        if (SceneObject* debris = go.Get()) debris->transform().SetPosition(at);
        if (rider.isThisPlayer) pools->GetFromPullscorePrefabs(at, rider.nameColor, points);
    }
    // Scored even when there are no effect pools: the burst and the number are decoration, the
    // points are not.
    if (Scores* scores = Scores::Instance()) scores->Smashed(rider, points, "chest", at);
}

}  // namespace tiltyard
