#pragma once
#include <cstdint>
#include <memory>

#include "core/Vec3.h"

namespace tiltyard {

class Scene;

// The scene's rigid-body world. Created on first use; a scene load builds a fresh one.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: bring kinematic and static placements in, step the world, write simulated
    // bodies back, then deliver trigger enters and leaves one at a time.
    void Step(float dt);

    Vec3 gravity{0, -9.81f, 0};

    // Passes of the contact and joint solver in each step, read at each step: fewer make joints
    // and stacks a little softer and a step cheaper.
    int solverIterations = 10;

    // Whether a simulated body tumbling about a slanted axis has that axis wander, as a real
    // spinning body's does (gyroscopic forces, worked out for every body each step). Off, it
    // keeps spinning about the axis it was set spinning about: a step is cheaper, and a tumble
    // of a second or two shows no difference. Read at each step.
    bool gyroscopicForces = true;

    // Whether a simulated body's broadphase bounds also cover where it will be after the step,
    // so that what it is about to meet is paired a step sooner. Off, a step is cheaper, and a
    // body meeting something at speed sinks a little deeper into it before it is pushed out.
    // Read at each step.
    bool sweptBounds = true;

    // Objects on two layers that ignore each other never meet: no contacts, no trigger calls.
    // Every layer meets every layer until told otherwise. A body's parts go by the layer of the
    // body's object, anything else by its own object's; character controllers stand outside the
    // table and meet every layer.
    static constexpr int kLayers = 32;
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Where the last Step's time went: Bullet's own stepSimulation, and this layer's work
    // (placement sync, write-back, contact collection and delivery, behaviours' time included),
    // which is the sum of the three parts after it.
    struct StepTimings {
        double bulletMicros = 0;
        double layerMicros = 0;
        double syncMicros = 0;      // placements in, simulated bodies written back
        double contactMicros = 0;   // trigger pairs collected from Bullet's contacts
        double deliveryMicros = 0;  // compared with the last step's, enters and leaves handed out, 2D included
    };
    const StepTimings& LastStepTimings() const { return timings_; }
    // World placements the sync has worked out afresh since the world was made; the others were
    // known to be as they were. Steps in which nothing moved add none.
    std::uint64_t PlacementsDerived() const;

    // The engine side of colliders, bodies and joints; defined in the physics layer's sources.
    struct Impl;
    Impl& Internal() { return *impl_; }
    Scene& GetScene() const { return scene_; }

private:
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    StepTimings timings_;
};

}  // namespace tiltyard
