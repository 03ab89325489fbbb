// Rigid bodies: kinematic by default (they follow their transform), released ones driven by Bullet.
#pragma once

#include "platform/physics/physics_types.h"
#include "platform/scene.h"

#include <cstdint>

namespace lt {

class PhysicsWorld;

// A body made of the colliders on its object and on descendants that have no nearer body of
// their own. Kinematic, it only follows its transform (and lets its colliders fire triggers).
// Released (isKinematic false), the physics step simulates it against the ground and the other
// released bodies and writes its pose back to its transform.
//
// Fields are read at each physics step; velocity is written back after each step while released.
// The step looks only at bodies that are released or were switched since the last step.
class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  bool useGravity = true;
  float mass = 1.0f;              // kilograms; values below 0.001 are raised to it
  float drag = 0.0f;              // 1/s: each step divides the velocity by (1 + drag * dt)
  float angularDrag = 0.05f;      // 1/s: the same for spin
  Vec3 velocity{0, 0, 0};         // world metres per second
  Vec3 angularVelocity{0, 0, 0};  // world radians per second

  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  Rigidbody& operator=(const Rigidbody&) = delete;
  ~Rigidbody() override;

  [[nodiscard]] bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  // Ignored while kinematic. Force and Acceleration act over the next physics step only; Impulse
  // and VelocityChange change the velocity at the next step. Several calls add up.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // World torque in newton-metres (Force, Impulse) or angular acceleration / velocity change.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Simulated by the physics step right now (released, enabled, on an active object).
  [[nodiscard]] bool isSimulated() const { return dynamicSlot_ >= 0; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void ClearPending();
  bool isKinematic_ = true;
  PhysicsWorld* world_ = nullptr;  // set while registered
  uint64_t bodyOrder_ = 0;         // the world's registration order while registered
  bool listed_ = false;            // in the world's list of bodies to look at next step
  // Accumulated until the next step, one slot per ForceMode.
  Vec3 pendingLinear_[4] = {Vec3(0), Vec3(0), Vec3(0), Vec3(0)};
  Vec3 pendingAngular_[4] = {Vec3(0), Vec3(0), Vec3(0), Vec3(0)};
  bool hasPending_ = false;
  int32_t dynamicSlot_ = -1;  // the world's simulated-body index while released
};

}  // namespace lt
