// Colliders in a uniform grid, trigger pairs, sphere queries and Bullet-driven released bodies.
#pragma once

namespace lt {

class Engine;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine) : engine_(engine) {}
  ~PhysicsWorld();
  // One physics step of `dt` game seconds: sync moved colliders, integrate released bodies,
  // dispatch trigger enter and exit.
  void Step(float dt);
  void Clear();

 private:
  Engine& engine_;
};

}  // namespace lt
