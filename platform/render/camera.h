// Cameras: view and projection matrices, and conversions between world, viewport and screen pixels.
#pragma once

#include "platform/math_types.h"
#include "platform/render/ray.h"
#include "platform/scene.h"

namespace lt {

// Left-handed, y up; the camera looks along its transform's +z. Screen pixels have their origin at
// the bottom-left of the engine's screen; viewport coordinates run 0..1 over it. Scale is ignored.
class Camera : public ComponentOf<Camera> {
 public:
  float fieldOfView = 60.0f;     // vertical, degrees (perspective)
  float nearClipPlane = 0.3f;    // world units
  float farClipPlane = 1000.0f;  // world units
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, world units (orthographic)
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

  // The first active, enabled camera on an object tagged "MainCamera" in the current engine's
  // scene, or nullptr.
  static Camera* main();

  // Width over height of the screen this camera draws to.
  [[nodiscard]] float aspect() const;
  [[nodiscard]] int pixelWidth() const;
  [[nodiscard]] int pixelHeight() const;

  // World to view space (x right, y up, z forward).
  [[nodiscard]] Mat4 ViewMatrix() const;
  // View space to OpenGL clip space (depth -1..1 over near..far).
  [[nodiscard]] Mat4 ProjectionMatrix(float aspectRatio) const;
  [[nodiscard]] Mat4 ProjectionMatrix() const { return ProjectionMatrix(aspect()); }

  // The ray from the near plane through a viewport point (x, y in 0..1).
  [[nodiscard]] Ray ViewportPointToRay(Vec2 viewport) const;
  [[nodiscard]] Ray ScreenPointToRay(Vec2 screenPixels) const;
  // x, y in pixels, z the distance in front of the camera along its forward axis (world units).
  [[nodiscard]] Vec3 WorldToScreenPoint(Vec3 world) const;
  // x, y in 0..1, z as above.
  [[nodiscard]] Vec3 WorldToViewportPoint(Vec3 world) const;
  // The world point at pixels (x, y) and distance z in front of the camera.
  [[nodiscard]] Vec3 ScreenToWorldPoint(Vec3 screen) const;
  [[nodiscard]] Vec3 ViewportToWorldPoint(Vec3 viewport) const;

 private:
  // The view-space point at viewport (x, y) and view depth z.
  [[nodiscard]] Vec3 ViewportToView(Vec3 viewport) const;
};

}  // namespace lt
