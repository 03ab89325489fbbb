// Physics world step (placeholder until the grid lands).
#include "platform/physics/physics_world.h"

namespace lt {
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) {}
void PhysicsWorld::Clear() {}
}  // namespace lt
