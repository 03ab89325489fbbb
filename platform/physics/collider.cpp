// Collider components joining and leaving the physics world with their enabled state.
#include "platform/physics/collider.h"

#include "platform/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace lt {

// Ties each collider to the physics world through world_, which is set only while registered:
// edits and removal go through it and do nothing otherwise. A copy starts unregistered.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger_(other.isTrigger_), center_(other.center_), shape_(other.shape_) {}

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  NoteEdit();
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  NoteEdit();
}

void Collider::NoteEdit() {
  if (world_) world_->NoteEdit(slot_);
}

Collider::~Collider() {
  // OnDisable may have removed it already; if not, the world would keep a record of a destroyed
  // collider.
  if (world_) world_->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::OnEnable() {
  engine().physics().AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

}  // namespace lt
