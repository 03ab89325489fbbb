// Rotation helpers in the engine's left-handed convention.
#include "platform/math_types.h"

#include <cmath>

namespace lt {

Vec3 EulerFromQuat(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Rotation matrix of q; our order is R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; with R = Ry Rx Rz: R(1,2) = -sin(x)
  const float sx = -m[2][1];
  float x, y, z;
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float deg) {
    deg = std::fmod(deg, 360.0f);
    if (deg < 0) deg += 360.0f;
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return QuatIdentity();
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Up parallel to forward: pick any perpendicular right axis.
    r = glm::cross(std::fabs(f.y) < 0.9f ? vec3::up : vec3::right, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: local x, y, z in world space
  return glm::normalize(glm::quat_cast(m));
}

float QuatAngle(const Quat& a, const Quat& b) {
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = QuatAngle(from, to);
  if (angle <= 0.0f) return to;
  const float t = std::fmin(1.0f, maxDegrees / angle);
  return glm::normalize(glm::slerp(from, to, t));
}

float SignedAngle(Vec3 a, Vec3 b, Vec3 axis) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0.0f;
  float c = glm::dot(a, b) / (la * lb);
  c = c < -1 ? -1 : (c > 1 ? 1 : c);
  const float unsignedDeg = std::acos(c) * kRad2Deg;
  const float s = glm::dot(axis, glm::cross(a, b));
  return s < 0 ? -unsignedDeg : unsignedDeg;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace lt
