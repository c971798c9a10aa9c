#pragma once
#include "core/Math.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"

namespace tiltyard {

class SmoothFollow;

// The sea game's cannon: the ping-pong power gauge, the three taps (launch, parachute, let
// go), the ships' crossing and the outcome calls the figure's contacts make.
class Fire : public Cloneable<Fire, Behaviour> {
public:
    ObjectRef player;

private:
    Ref<Rigidbody> rigidbody;
    Ref<Animator> animator;
    Ref<SmoothFollow> smoothFollow;

public:
    Ref<Image> image;
    // Set by the scene.
    Ref<ParticleEffect> particleSystem;
    Ref<ParticleEffect> particleSplash;  // template
    Ref<ParticleEffect> fxBlood;         // template
    ObjectRef parashut;
    ObjectRef WinPanel;
    ObjectRef LosePanel;
    ObjectRef ship;
    ObjectRef ship2;
    ObjectRef ship3;
    ObjectRef shark;
    float speed = 0;
    float firePower = 5000;
    bool stop = false;
    bool sharkMove = false;

private:
    bool circle_fillAmount = true;
    float progres = 0;
    bool shot = false;
    bool paras = false;
    bool landed = false;  // a landing rule has settled the figure: taps change nothing more

public:
    void OnCreate() override;
    void BeforeFirstFrame() override;
    void Update() override;
    void FixedUpdate() override;

    float RangeX() const;
    float RangeZ() const;
    void Restart();

    // The splash where the figure is; heard only in the water (the shore takes it silently).
    void WaterFx(bool heard = true);
    void Blood();
    void SharkMove();
    void Win();
    void Lose();
    // The figure swims, stands on the shore or a deck, or is gone.
    void Landed() { landed = true; }
    bool HasLanded() const { return landed; }

    float Progres() const { return progres; }
    bool Shot() const { return shot; }
    bool Paras() const { return paras; }
    bool GaugeRunning() const { return circle_fillAmount; }

    void Refs(RefVisitor& v) override {
        VisitRefs(v, player, rigidbody, animator, smoothFollow, image, particleSystem, particleSplash, fxBlood, parashut,
                  WinPanel, LosePanel, ship, ship2, ship3, shark);
    }

private:
    void Pos();
    void CloneEffectAtFigure(const Ref<ParticleEffect>& effect);
    Routine Circle_fillAmount_plus(Ref<Image> image, float _speed);
    Routine Circle_fillAmount_minus(Ref<Image> image, float _speed);
    Routine Shark();
    Routine WinLose(ObjectRef panel);
    // A landing may touch its ship several times; its tune plays once.
    bool resultHeard_ = false;
};

}  // namespace tiltyard
