// Box and sphere colliders: shapes that queries and trigger volumes find through the physics grid.
#pragma once

#include "platform/physics/physics_types.h"
#include "platform/scene.h"

#include <cstdint>

namespace lt {

class PhysicsWorld;
class Rigidbody;

// Base of the collider components. A collider takes part in physics while it is enabled and its
// object is active; it joins the world in OnEnable and leaves it in OnDisable, so Destroy and
// deactivation remove it at once. Its layer is its object's layer.
//
// Moves of the object's transform (and enabling, disabling, activation) are seen by the very next
// query. Edits to isTrigger, center, size, radius or the object's layer are picked up when the
// object next moves, at the next physics step, or at once through PhysicsWorld::SyncColliders().
class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sphere };

  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // offset in the object's local space (scaled with it)

  Collider(const Collider& other);
  Collider& operator=(const Collider&) = delete;
  ~Collider() override;

  [[nodiscard]] Shape shape() const { return shape_; }
  // The Rigidbody on this object or on its nearest ancestor that has one; nullptr when none.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;
  // In the physics world now (enabled, on an active object).
  [[nodiscard]] bool isRegistered() const { return world_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}

 private:
  friend class PhysicsWorld;
  Shape shape_;
  PhysicsWorld* world_ = nullptr;  // set while registered
  uint32_t slot_ = 0;              // the world's record index while registered
};

// An oriented box: rotated with the object and scaled by its lossy scale.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  Vec3 size{1, 1, 1};  // local size in metres before the object's scale

  BoxCollider() : ComponentOf(Shape::Box) {}
};

// A sphere scaled by the largest axis of the object's lossy scale.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  float radius = 0.5f;  // local radius in metres before the object's scale

  SphereCollider() : ComponentOf(Shape::Sphere) {}
};

}  // namespace lt
