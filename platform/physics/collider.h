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
// query. Edits to the trigger flag, center, size, radius or the object's layer are picked up when
// the object next moves, at the next physics step, or at once through PhysicsWorld::SyncColliders();
// the setters tell the world which colliders to look at, so a step looks at those only.
class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sphere };

  [[nodiscard]] bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Offset in the object's local space (scaled with it).
  [[nodiscard]] Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);

  // An opaque word for the owner's query filters (FirstOverlapAlong hands it over with the collider,
  // so a filter need not read the collider). Read when the collider joins the world: set it before.
  const void* queryTag = nullptr;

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
  void OnLayerChanged() override { NoteEdit(); }

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}
  // Tells the world (while registered) that a setting changed.
  void NoteEdit();

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
  Shape shape_;
  PhysicsWorld* world_ = nullptr;  // set while registered
  uint32_t slot_ = 0;              // the world's record index while registered
};

// An oriented box: rotated with the object and scaled by its lossy scale.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  BoxCollider() : ComponentOf(Shape::Box) {}

  // Local size in metres before the object's scale.
  [[nodiscard]] Vec3 size() const { return size_; }
  void SetSize(Vec3 size) {
    size_ = size;
    NoteEdit();
  }

 private:
  Vec3 size_{1, 1, 1};
};

// A sphere scaled by the largest axis of the object's lossy scale.
class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  SphereCollider() : ComponentOf(Shape::Sphere) {}

  // Local radius in metres before the object's scale.
  [[nodiscard]] float radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    NoteEdit();
  }

 private:
  float radius_ = 0.5f;
};

}  // namespace lt
