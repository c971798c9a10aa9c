/*
 * Builds a small sea scene in a Runtime and keeps plain pointers to the objects that tests move,
 * collide or inspect. The constructor registers the scene builder and loads the scene at once; the
 * builder fills the pointers and wires them into the game behaviour. A test then queues input,
 * steps the game with Frame, Tap or RunFor, and reads the result through the pointers, Body and
 * Count. Input and time are reached through global accessors, not held by the fixture.
 */
#pragma once
// A bare sea game: the cannon's Fire with its panels, ships, shark and effect templates, and a
// figure carrying the contact handler; touch objects for every tag the figure reacts to.
#include "engine/Animator.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "seashot/CameraMove.h"
#include "seashot/Cillisi.h"
#include "seashot/Fire.h"
#include "seashot/ParachuteDrag.h"
#include "seashot/SmoothFollow.h"

namespace tiltyard::test {

struct SeaFixture {
    Runtime runtime;
    Fire* fire = nullptr;
    Cillisi* touch = nullptr;
    CameraMove* cameraMove = nullptr;
    SceneObject *figure = nullptr, *chute = nullptr, *winPanel = nullptr, *losePanel = nullptr;
    SceneObject *ship = nullptr, *ship2 = nullptr, *ship3 = nullptr, *shark = nullptr;
    Collider *water = nullptr, *ground = nullptr, *fence = nullptr, *shipHull = nullptr, *sharkBody = nullptr;
    SceneObject* fenceLine = nullptr;

    // The builder captures `this`, so the fixture must stay at its address while the runtime can
    // still build scene 0. Another build would point the members at the new objects.
    explicit SeaFixture(float shipSpeed = 3) {
        runtime.RegisterScene(0, "Sea", [this, shipSpeed](Scene& s) {
            figure = &s.CreateObject("Figure");
            figure->transform().SetLocalPosition({0, 3, 0});
            Rigidbody& body = figure->AddComponent<Rigidbody>();
            // Kinematic and without gravity, the figure hangs at height 3 until some code moves it
            // or changes its body.
            body.SetKinematic(true);
            body.SetUseGravity(false);
            figure->AddComponent<Animator>();
            touch = &figure->AddComponent<Cillisi>();
            chute = &s.CreateObject("Parashut", figure);
            ParachuteDrag& canopy = chute->AddComponent<ParachuteDrag>();
            // The canopy is given its parent's body, not one of its own. Its open drag of 3 is
            // thirty times the 0.1 that the body starts with.
            canopy.body = &body;
            canopy.openDrag = 3;
            body.drag = 0.1f;

            winPanel = &s.CreateObject("WinPanel");
            losePanel = &s.CreateObject("LosePanel");
            ship = &s.CreateObject("Ship");
            ship2 = &s.CreateObject("Ship2");
            ship3 = &s.CreateObject("Ship3");
            // Of the three ships just this one gets a tag and a collider here; the other two are
            // bare objects.
            shipHull = &Tagged(*ship, "Ship");
            shark = &s.CreateObject("Shark");
            shark->transform().SetLocalPosition({30, 0, 5});
            sharkBody = &Tagged(*shark, "Shark");
            water = &Tagged(s.CreateObject("Water"), "Water");
            water->Object().transform().SetLocalPosition({0, 0.5f, 0});
            ground = &Tagged(s.CreateObject("Ground"), "Ground");
            ground->Object().transform().SetLocalPosition({0, 2.5f, 40});
            fenceLine = &s.CreateObject("FenceLine");
            fence = &Tagged(s.CreateObject("FencePiece", fenceLine), "Fence");

            SceneObject& camera = s.CreateObject("Camera");
            camera.transform().SetLocalPosition({0, 8, -10});
            cameraMove = &camera.AddComponent<CameraMove>();
            cameraMove->player = figure;
            camera.AddComponent<SmoothFollow>().target = figure;

            SceneObject& game = s.CreateObject("Fire");
            fire = &game.AddComponent<Fire>();
            fire->player = figure;
            fire->image = &game.AddComponent<Image>();
            fire->particleSystem = &game.AddComponent<ParticleEffect>();
            // Splash and blood are templates, so Count leaves them out; the particle system above
            // sits on a live object.
            fire->particleSplash = &s.CreateTemplate("Splash").AddComponent<ParticleEffect>();
            fire->fxBlood = &s.CreateTemplate("Blood").AddComponent<ParticleEffect>();
            fire->parashut = chute;
            fire->WinPanel = winPanel;
            fire->LosePanel = losePanel;
            fire->ship = ship;
            fire->ship2 = ship2;
            fire->ship3 = ship3;
            fire->shark = shark;
            fire->speed = shipSpeed;
        });
        runtime.LoadSceneNow(0);
    }

    // Hands back the collider, since contacts are told in colliders; the object is reachable
    // through it. A second call on the same object would add a second collider.
    static Collider& Tagged(SceneObject& o, const char* tag) {
        o.tag = tag;
        Collider& c = o.AddComponent<Collider>();
        c.shape = ColliderShape::Box;
        return c;
    }

    void Frame(float dt = 1.0f / 60) { runtime.Frame(dt); }
    // Press and release are both queued before the one frame, at the same point, so the game gets
    // a whole tap within a single step.
    void Tap(float dt = 1.0f / 60) {
        Input().QueuePointer(0, 540, 960);
        Input().QueuePointer(2, 540, 960);
        Frame(dt);
    }
    // Runs by game time, not by a frame count. The small tolerance keeps a rounding error just
    // below the end from costing an extra frame: with time at its normal rate, one second is 60
    // frames.
    void RunFor(double seconds) {
        const double end = Time().time + seconds;
        while (Time().time + 1e-6 < end) Frame();
    }
    Rigidbody& Body() { return *figure->GetComponent<Rigidbody>(); }
    int Count(const char* name) const {
        int n = 0;
        for (auto& o : runtime.ActiveScene()->Objects())
            if (!o->IsTemplate() && o->name == name) ++n;
        return n;
    }
};

}  // namespace tiltyard::test
