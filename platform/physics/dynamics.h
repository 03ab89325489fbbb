// Released rigid bodies in a Bullet world, behind plain engine types (internal to the physics world).
#pragma once

#include "platform/math_types.h"

#include <cstdint>
#include <memory>
#include <span>

namespace lt::physics {

// One collider of a body, in the body object's frame (scale already applied).
struct BodyPart {
  bool isBox = true;
  Vec3 localCenter{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 half{0, 0, 0};
  float radius = 0;
};

// Mass settings of one body, compared each step so Bullet is only told about changes.
struct BodyMaterial {
  float mass = 1;
  float linearDamping = 0;  // Bullet's fraction of velocity lost per second
  float angularDamping = 0;
  bool operator==(const BodyMaterial&) const = default;
};

// Bullet is built on the first released body. Body ids are small integers reused after Remove.
class Dynamics {
 public:
  // `ignoreMatrix[a]` has bit b set when layers a and b must not collide; read during Simulate.
  explicit Dynamics(const uint32_t* ignoreMatrix);
  ~Dynamics();
  Dynamics(const Dynamics&) = delete;
  Dynamics& operator=(const Dynamics&) = delete;

  // A body whose object sits at (position, rotation) in the world, starting at rest.
  int32_t Add(std::span<const BodyPart> parts, Vec3 position, Quat rotation, const BodyMaterial& m,
              int layer);
  void Remove(int32_t id);
  // New collider set; keeps pose and velocity.
  void Rebuild(int32_t id, std::span<const BodyPart> parts, const BodyMaterial& m);
  void SetMaterial(int32_t id, const BodyMaterial& m);
  void SetLayer(int32_t id, int layer);
  void SetPose(int32_t id, Vec3 position, Quat rotation);
  void SetVelocity(int32_t id, Vec3 linear, Vec3 angular);
  void SetGravity(int32_t id, Vec3 gravity);
  // force (N) and torque (N m) over the next step; impulses (N s) now; angular acceleration and
  // velocity change go through the body's inertia.
  void Apply(int32_t id, Vec3 force, Vec3 impulse, Vec3 torque, Vec3 torqueImpulse, Vec3 angularAcceleration,
             Vec3 angularVelocityChange);
  // The matrix changed: cached broadphase pairs are dropped so they are filtered again.
  void RefilterAll();

  void SetGround(bool enabled, float height);
  void Simulate(float dt);

  // The object's pose and velocities; false when the body sleeps (nothing changed).
  bool Read(int32_t id, Vec3& position, Quat& rotation, Vec3& linear, Vec3& angular) const;
  [[nodiscard]] int bodyCount() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace lt::physics
