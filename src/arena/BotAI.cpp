/*
 * Drives a mount across the arena floor toward a random point, turning and stepping it at every
 * fixed step. OnCreate takes the mount from the rider found among the children, and without a
 * mount FixedUpdate does nothing. The first step with one only picks the point; the following
 * steps ride.
 */
#include "arena/BotAI.h"

#include <algorithm>

#include "arena/EnemyMain.h"
#include "arena/SceneBorders.h"
#include "core/Random.h"
#include "engine/Time.h"

namespace tiltyard {

namespace {
constexpr float kTurnDegreesPerSecond = 500;
}  // namespace

void BotAI::OnCreate() {
    enemyMain = Object().GetComponentInChildren<EnemyMain>();
    if (EnemyMain* rider = enemyMain.Get()) chicken = rider->chicken;
}

void BotAI::BeforeFirstFrame() {
    timer = 0;
    movingTimer = RandomFloat(1, 4);
}

void BotAI::NewPoint() {
    V3newPos = SceneBorders::RandomFloorPoint();
    nowMoving = true;
    if (SceneObject* mount = chicken.Get()) distance = Distance(mount->transform().Position(), V3newPos);
}

void BotAI::FixedUpdate() {
    SceneObject* mount = chicken.Get();
    if (!mount) return;
    if (!nowMoving) {
        NewPoint();
        return;
    }
    Transform& t = mount->transform();
    if (timer <= movingTimer) {
        const float dt = FrameDelta();
        timer += dt;
        const Quat look = FacingRotation(Normalized(V3newPos - t.Position()), t.Rotation());
        // The turn runs at 500 degrees a second: 90 degrees would take 0.18 s, so a step of 0.02 s
        // blends 0.11 of the way, 10 degrees.
        const float angle = RotationAngle(t.Rotation(), look);
        // A turn already done leaves nothing to blend toward.
        const float fraction = angle > 0 ? std::min(1.0f, dt / (angle / kTurnDegreesPerSecond)) : 1.0f;
        t.SetRotation(SphericalBlend(t.Rotation(), look, fraction));
        t.SetPosition(StepTowards(t.Position(), V3newPos, movingSpeed * dt));
        if (Distance(t.Position(), V3newPos) > kReachedDistance) return;
    }
    timer = 0;
    movingTimer = RandomFloat(1, 4);
}

}  // namespace tiltyard
