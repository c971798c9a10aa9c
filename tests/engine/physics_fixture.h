/*
 * Gives physics tests a small scene to fill by hand and a recorder that turns trigger contacts
 * into short strings. A test adds objects and components through the PhysicsScene helpers,
 * activates the scene itself, advances it with Step or Simulate, and then checks what TakeLog
 * returns. Recorders made by Record write into the scene's one shared log, so its order is the
 * order in which the contacts were delivered.
 */
#pragma once
// A scene built by hand and stepped at the fixed rate, plus a behaviour that writes down the
// trigger contacts it receives.
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard::test {

inline constexpr float kStep = TimeState::kFixedStep;

// "self+other" for an enter, "self-other" for a leave, "self*other" for a 2D enter.
class ContactRecorder : public Cloneable<ContactRecorder, Behaviour> {
public:
    // Null unless set, as Record does; a recorder without a log still calls react.
    std::vector<std::string>* log = nullptr;
    std::function<void(Collider&, bool enter)> react;

    void OnTriggerEnter(Collider& other) override { Note(other, true); }
    void OnTriggerExit(Collider& other) override { Note(other, false); }
    // Writes to the log only: 2D contacts do not reach react.
    void OnTriggerEnter2D(Collider2D& other) override {
        if (log) log->push_back(Object().name + "*" + other.Object().name);
    }

private:
    // The entry is written before react runs, so the log holds the contact even when react
    // switches an object off.
    void Note(Collider& other, bool enter) {
        if (log) log->push_back(Object().name + (enter ? "+" : "-") + other.Object().name);
        if (react) react(other, enter);
    }
};

// Recorders keep a pointer to the log member, so an instance must stay where it was built.
struct PhysicsScene {
    Scene scene{"Physics", 0};
    std::vector<std::string> log;

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) scene.Physics().Step(kStep);
    }
    // Rounds to the nearest whole step; plain truncation would lose one step when the division
    // lands just below a whole number, such as 99.99 for 100.
    void Simulate(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }

    SceneObject& Object(const std::string& name, Vec3 at, SceneObject* parent = nullptr) {
        SceneObject& o = scene.CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        return o;
    }
    Collider& Box(SceneObject& o, Vec3 size, bool trigger = false) {
        Collider& c = o.AddComponent<Collider>();
        c.size = size;
        c.SetTrigger(trigger);
        return c;
    }
    Collider& Sphere(SceneObject& o, float radius, bool trigger = false) {
        Collider& c = o.AddComponent<Collider>();
        c.shape = ColliderShape::Sphere;
        c.radius = radius;
        c.SetTrigger(trigger);
        return c;
    }
    Rigidbody& Body(SceneObject& o, bool kinematic, bool gravity = true) {
        Rigidbody& b = o.AddComponent<Rigidbody>();
        b.SetKinematic(kinematic);
        b.SetUseGravity(gravity);
        return b;
    }
    ContactRecorder& Record(SceneObject& o) {
        ContactRecorder& r = o.AddComponent<ContactRecorder>();
        r.log = &log;
        return r;
    }
    // A wide static floor whose top is at y = 0.
    SceneObject& Floor() {
        SceneObject& floor = Object("Floor", {0, -0.5f, 0});
        Box(floor, {40, 1, 40});
        return floor;
    }
    // Swapping leaves the log empty, so each call returns only the contacts since the one before.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

}  // namespace tiltyard::test
