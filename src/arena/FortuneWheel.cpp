#include "arena/FortuneWheel.h"

#include <algorithm>
#include <cmath>

#include "core/Quat.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider2D.h"

namespace tiltyard {
namespace {
const char* SectorTag(int code) {
    switch (code) {
        case 1: return "MoveSpeed";
        case 2: return "AttackRange";
        case 3: return "WeaponSize";
        default: return nullptr;
    }
}
constexpr float kDegrees = 57.29577951f;
}  // namespace

void FortuneWheel::OnCreate() { SetInstance(this); }

void FortuneWheel::OnTriggerEnter2D(Collider2D& other) {
    const SceneObject& sector = other.Object();
    if (sector.CompareTag("MoveSpeed")) {
        lastValue = 1;
    } else if (sector.CompareTag("AttackRange")) {
        lastValue = 2;
    } else if (sector.CompareTag("WeaponSize")) {
        lastValue = 3;
    }
}

void FortuneWheel::SpinTo(int code) {
    SceneObject* disc = wheel.Get();
    const char* tag = SectorTag(code);
    if (!disc || !tag) return;
    const SceneObject* sector = nullptr;
    for (ObjectId id : disc->transform().Children()) {
        const SceneObject* child = SceneObject::Resolve(id);
        if (child && child->CompareTag(tag)) sector = child;
    }
    if (!sector) return;
    // The sensor sits straight above the wheel's centre: the sector's direction must turn to
    // straight up. Which way a positive turn goes on screen is read off the rotation itself.
    const Vec3 offset = sector->transform().LocalPosition();
    const float from = std::atan2(offset.y, offset.x) * kDegrees;
    const Vec3 probe = Quat::AxisAngle(Vec3::Forward(), 90) * Vec3::Right();
    const float counterClockwise = probe.y > 0 ? 1.0f : -1.0f;
    float rest = (90 - from) * counterClockwise;
    rest = std::fmod(rest, 360.0f);
    // Whole turns first, the way the wheel has always spun, then the last part of a turn.
    startDegrees_ = std::fmod(targetDegrees_, 360.0f);
    targetDegrees_ = rest - 360.0f * static_cast<float>(std::max(spinTurns, 0)) * counterClockwise;
    elapsed_ = 0;
    spinning_ = spinSeconds > 0;
    if (!spinning_) Turn(targetDegrees_);
}

void FortuneWheel::Update() {
    if (!spinning_) return;
    elapsed_ += FrameDelta();
    const float t = std::clamp(elapsed_ / spinSeconds, 0.0f, 1.0f);
    // Slows to a stop: the pointer passes the sectors fast at first, then settles.
    const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
    Turn(startDegrees_ + (targetDegrees_ - startDegrees_) * eased);
    if (t >= 1) spinning_ = false;
}

void FortuneWheel::Turn(float degrees) {
    if (SceneObject* disc = wheel.Get()) disc->transform().SetLocalRotation(Quat::AxisAngle(Vec3::Forward(), degrees));
}

}  // namespace tiltyard
