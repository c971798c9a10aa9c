/*
 * Runs a sea shot from the power gauge to the result panel. Two routines sweep the gauge up and
 * down through the shared progres; the first press in Update stops them and launches, the second
 * opens the parachute and the third lets it go. The figure's contacts bring the outcome through
 * Landed, SharkMove, Win and Lose, each of which sets landed so that further presses are ignored.
 */
#include "seashot/Fire.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "seashot/SmoothFollow.h"
#include "seashot/Upright.h"

namespace tiltyard {
namespace {
// The weakest launch, whatever the gauge shows.
constexpr float kMinimumStrength = 0.2f;
constexpr float kPanelDelay = 3;

// The gauge widget shows only 0..1 of a value that can overshoot by one frame's step.
void Fill(const Ref<Image>& image, float value) {
    if (Image* i = image.Get()) i->fillAmount = Clamp01(value);
}

// The figure leaves the pose it was held in and falls freely.
void Release(Rigidbody* body, Animator* pose) {
    if (body) {
        body->SetKinematic(false);
        body->SetUseGravity(true);
    }
    if (pose) pose->SetEnabled(false);
}

std::string VectorText(Vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return text;
}
}  // namespace

void Fire::OnCreate() {
    if (SceneObject* p = parashut.Get()) p->SetActive(false);
    if (ParticleEffect* launch = particleSystem.Get()) launch->Stop();
    if (SceneObject* panel = WinPanel.Get()) panel->SetActive(false);
    if (SceneObject* panel = LosePanel.Get()) panel->SetActive(false);
}

void Fire::BeforeFirstFrame() {
    Time().targetFrameRate = 60;
    if (SceneObject* figure = player.Get()) {
        // Update and Release test both refs for null, so a figure lacking either part still goes
        // through the taps.
        rigidbody = figure->GetComponent<Rigidbody>();
        animator = figure->GetComponent<Animator>();
    }
    smoothFollow = GetScene().FindObjectOfType<SmoothFollow>();
    if (SmoothFollow* chase = smoothFollow.Get()) chase->SetEnabled(false);
    StartRoutine(Circle_fillAmount_plus(image, 1));
}

// One rising sweep: at _speed 1 the gauge fills in about a second, whatever the frame rate. It
// starts the falling sweep as its last act, so the two take turns at writing progres.
Routine Fire::Circle_fillAmount_plus(Ref<Image> image, float _speed) {
    progres = 0;
    Fill(image, progres);
    while (progres < 1) {
        if (!circle_fillAmount) co_return;
        progres += FrameDelta() * _speed;
        Fill(image, progres);
        co_await WaitForEndOfFrame();
    }
    if (circle_fillAmount) StartRoutine(Circle_fillAmount_minus(image, 1));
}

Routine Fire::Circle_fillAmount_minus(Ref<Image> image, float _speed) {
    // Starting from exactly 1 drops what the rising sweep overshot, say 1.01.
    progres = 1;
    Fill(image, progres);
    while (progres > 0) {
        if (!circle_fillAmount) co_return;
        progres -= FrameDelta() * _speed;
        Fill(image, progres);
        co_await WaitForEndOfFrame();
    }
    if (circle_fillAmount) StartRoutine(Circle_fillAmount_plus(image, 1));
}

// The stages are tested last to first, so one press advances one stage. With the launch block on
// top, its shot = true would open the parachute on the same press.
void Fire::Update() {
    const bool press = Input().PointerDown() && !landed;
    Rigidbody* body = rigidbody.Get();
    Animator* figureAnimation = animator.Get();

    if (press && shot && paras) {
        // paras stays true, so with shot false none of the three blocks matches again: a fourth
        // press does nothing.
        shot = false;
        if (SceneObject* chute = parashut.Get()) chute->transform().SetParent(nullptr, true);
        Release(body, figureAnimation);
    }
    if (press && shot && !paras) {
        if (SceneObject* chute = parashut.Get()) chute->SetActive(true);
        if (figureAnimation) {
            figureAnimation->SetEnabled(true);
            figureAnimation->SetTrigger("Falling");
        }
        // Stood up before the rotation is frozen, so that the upright pose is the one held.
        Pos();
        if (body) {
            body->SetFreezeRotation(true);
            body->SetUseGravity(true);
        }
        paras = true;
        Audio().Play2D("parachute");
    }
    if (press && !shot && !paras) {
        shot = true;
        // Halts the gauge, leaving progres at the value the launch reads below.
        StopAllRoutines();
        circle_fillAmount = false;
        if (ParticleEffect* launch = particleSystem.Get()) launch->Play();
        Audio().Play2D("cannon");
        Release(body, figureAnimation);
        // With firePower 5000, progres 0.5 gives an impulse of 2500 forward and 2500 up; at 0.1
        // the floor makes it 1000 each.
        const float k = progres > kMinimumStrength ? progres : kMinimumStrength;
        if (body) body->AddForce(Vec3::Forward() * firePower * k + Vec3::Up() * firePower * k, ForceMode::Impulse);
        const Quat own = GetTransform().Rotation();
        LogLine(VectorText(own * Vec3::Forward() * firePower * progres + own * Vec3::Up() * firePower * progres));
    }
}

void Fire::Pos() {
    if (SceneObject* figure = player.Get())
        figure->transform().SetRotation(UprightAboutVertical(figure->transform().Rotation()));
}

// Moves the ships until stop is set. For a step of 0.16, ship goes 0.16 and ship2 0.1 one way,
// ship3 0.128 the other.
void Fire::FixedUpdate() {
    if (stop) return;
    const float dt = FrameDelta();
    const Vec3 step = Vec3::Right() * dt * speed;
    if (SceneObject* s = ship.Get()) s->transform().SetPosition(s->transform().Position() + step);
    if (SceneObject* s = ship2.Get()) s->transform().SetPosition(s->transform().Position() + step / 1.6f);
    if (SceneObject* s = ship3.Get()) s->transform().SetPosition(s->transform().Position() - step * 0.8f);
}

float Fire::RangeX() const {
    const SceneObject* figure = player.Get();
    const SceneObject* fish = shark.Get();
    if (!figure || !fish) return 0;
    return std::fabs(figure->transform().Position().x - fish->transform().Position().x);
}

float Fire::RangeZ() const {
    const SceneObject* figure = player.Get();
    const SceneObject* fish = shark.Get();
    if (!figure || !fish) return 0;
    return std::fabs(figure->transform().Position().z - fish->transform().Position().z);
}

void Fire::Restart() {
    if (!Runtime::Exists() || !Runtime::Current().ActiveScene()) return;
    Runtime::Current().LoadScene(Runtime::Current().ActiveScene()->Name());
}

// The clone takes the figure's position but the template's rotation, so the figure must be in its
// final place before the call.
void Fire::CloneEffectAtFigure(const Ref<ParticleEffect>& effect) {
    const ParticleEffect* original = effect.Get();
    const SceneObject* figure = player.Get();
    if (!original || !figure) return;
    const SceneObject& source = original->Object();
    GetScene().Clone(source, figure->transform().Position(), source.transform().Rotation());
}

void Fire::WaterFx(bool heard) {
    CloneEffectAtFigure(particleSplash);
    if (heard) Audio().Play2D("splash");
}
void Fire::Blood() { CloneEffectAtFigure(fxBlood); }

void Fire::SharkMove() {
    landed = true;
    // Set before the routine starts, since Shark quits when it finds this false.
    sharkMove = true;
    Audio().Play2D("shark");
    StartRoutine(Shark());
}

void Fire::Win() {
    // The flag is shared with Lose: the first outcome sounds, later calls stay silent.
    if (!std::exchange(resultHeard_, true)) {
        Audio().Play2D("seawin");
        Haptics().Vibrate("win");
    }
    landed = true;
    StartRoutine(WinLose(WinPanel));
}
void Fire::Lose() {
    landed = true;
    if (!std::exchange(resultHeard_, true)) Audio().Play2D("sealose");
    StartRoutine(WinLose(LosePanel));
}

Routine Fire::Shark() {
    {
        SceneObject* fish = shark.Get();
        const SceneObject* figure = player.Get();
        if (!fish || !figure) co_return;
        const Vec3 toFigure = figure->transform().Position() - fish->transform().Position();
        fish->transform().SetRotation(FacingRotation(toFigure, fish->transform().Rotation()));
    }
    while (true) {
        // Looked up again each frame, since either object may be gone after the wait.
        SceneObject* fish = shark.Get();
        const SceneObject* figure = player.Get();
        if (!fish || !figure) co_return;
        const Vec3 here = fish->transform().Position();
        const Vec3 prey = figure->transform().Position();
        if (PositionsEqual(here, prey) || !sharkMove) co_return;
        const float rx = RangeX(), rz = RangeZ();
        // The larger horizontal gap sets the pace, so the shark slows as it closes in: gaps of 6
        // and 8 give a rate of 8.
        const float rate = rx > rz ? rx : rz;
        fish->transform().SetPosition(StepTowards(here, prey, FrameDelta() * rate));
        co_await WaitForEndOfFrame();
    }
}

// The panel ref is taken by value so that it lives in the routine through the wait.
Routine Fire::WinLose(ObjectRef panel) {
    co_await WaitForSeconds(kPanelDelay);
    if (SceneObject* shown = panel.Get()) shown->SetActive(true);
}

}  // namespace tiltyard
