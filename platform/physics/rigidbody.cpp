// Rigid body settings, force accumulation and joining the physics world.
#include "platform/physics/rigidbody.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"

#include <cmath>

namespace lt {
namespace {

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Copies settings and velocities only. The registration fields and pending forces keep their
// defaults, so the copy belongs to no world until its own OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf(other),
      useGravity(other.useGravity),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      velocity(other.velocity),
      angularVelocity(other.angularVelocity),
      isKinematic_(other.isKinematic_) {}

Rigidbody::~Rigidbody() {
  // The world holds plain pointers to its bodies, so one destroyed while registered must leave
  // first.
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // The step looks only at released or switched bodies, so a registered one must report the
  // switch.
  if (world_) world_->NoteBody(*this);
}

void Rigidbody::ClearPending() {
  if (!hasPending_) return;
  for (int i = 0; i < 4; ++i) pendingLinear_[i] = pendingAngular_[i] = Vec3(0);
  hasPending_ = false;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (isKinematic_) return;
  // A NaN added to the sum would stay there, spoiling every other force pending in that mode.
  if (!Finite(force)) {
    LT_LOG_ERROR("AddForce on \"{}\" got a non-finite vector; ignored", gameObject().name);
    return;
  }
  // The mode is the index, so its value must stay within 0 to 3; (1,0,0) then (2,0,0) in one mode
  // leaves (3,0,0).
  pendingLinear_[static_cast<int>(mode)] += force;
  hasPending_ = true;
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (isKinematic_) return;
  if (!Finite(torque)) {
    LT_LOG_ERROR("AddTorque on \"{}\" got a non-finite vector; ignored", gameObject().name);
    return;
  }
  pendingAngular_[static_cast<int>(mode)] += torque;
  hasPending_ = true;
}

void Rigidbody::OnEnable() {
  engine().physics().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

}  // namespace lt
