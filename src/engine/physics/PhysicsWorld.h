#pragma once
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

private:
    Scene& scene_;
};

}  // namespace tiltyard
