// Ray-plane intersection for screen picking.
#include "extensions/core/camera_extensions.h"

#include <cmath>

namespace lt::ext {

// Casts the camera's ray through a screen point and solves for its crossing with a plane, the
// constant-z form being a special case.
Vec3 CameraExtensions::GetWorldPositionOnPlane(const Camera& camera, Vec2 screenPixels, float z) {
  return GetWorldPositionOnPlane(camera, screenPixels, vec3::forward, Vec3(0, 0, z));
}

Vec3 CameraExtensions::GetWorldPositionOnPlane(const Camera& camera, Vec2 screenPixels, Vec3 planeNormal,
                                               Vec3 pointOnPlane) {
  const Ray ray = camera.ScreenPointToRay(screenPixels);
  const Vec3 n = glm::normalize(planeNormal);
  const float facing = glm::dot(ray.direction, n);
  if (std::fabs(facing) < 1e-6f) return ray.origin;
  // With origin z = -10, direction and normal both +z and the plane at z = 0, this is 10 / 1 = 10.
  const float distance = glm::dot(pointOnPlane - ray.origin, n) / facing;
  return ray.GetPoint(distance);
}

}  // namespace lt::ext
