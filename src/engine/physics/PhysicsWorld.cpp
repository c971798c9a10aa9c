#include "engine/physics/PhysicsWorld.h"

namespace tiltyard {

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) { (void)scene_; }

}  // namespace tiltyard
