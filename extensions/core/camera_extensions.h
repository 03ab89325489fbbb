// Where a screen point's camera ray meets a world plane.
#pragma once

#include "platform/render/camera.h"

namespace lt::ext {

struct CameraExtensions {
  CameraExtensions() = delete;

  // The point where the ray through `screenPixels` (bottom-left origin) meets the plane of constant
  // world z. A plane behind the camera gives the point behind it; a ray parallel to the plane
  // gives the ray's origin on the near plane.
  static Vec3 GetWorldPositionOnPlane(const Camera& camera, Vec2 screenPixels, float z);
  // The same for the plane through `pointOnPlane` with normal `planeNormal`.
  static Vec3 GetWorldPositionOnPlane(const Camera& camera, Vec2 screenPixels, Vec3 planeNormal,
                                      Vec3 pointOnPlane);
};

}  // namespace lt::ext
