// Vector, quaternion and colour types of the engine, with its left-handed, y-up conventions.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace lt {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// True when two values of float vectors, quaternions or arrays of them hold the same bits: what a
// byte compare tells, without the library call (that these sizes often get) in hot paths.
template <class T>
[[nodiscard]] inline bool SameBits(const T& a, const T& b) {
  static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
  using Words = std::array<uint32_t, sizeof(T) / 4>;
  const Words x = std::bit_cast<Words>(a), y = std::bit_cast<Words>(b);
  uint32_t differ = 0;
  for (size_t i = 0; i < x.size(); ++i) differ |= x[i] ^ y[i];
  return differ == 0;
}

constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace vec3

inline Quat QuatIdentity() {
  return Quat(1, 0, 0, 0);
}

// Euler angles in degrees applied about z, then x, then y.
inline Quat QuatFromEuler(Vec3 degrees) {
  const Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

// Degrees in [0, 360) that QuatFromEuler turns back into q.
Vec3 EulerFromQuat(const Quat& q);

// The rotation that looks along `forward` with `up` as near up as possible; right = up x forward.
Quat LookRotation(Vec3 forward, Vec3 up = vec3::up);

// Angle in degrees between two rotations.
float QuatAngle(const Quat& a, const Quat& b);

// Turns from `from` toward `to` by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Signed angle in degrees from a to b about axis (positive is clockwise looking down the axis).
float SignedAngle(Vec3 a, Vec3 b, Vec3 axis);

inline float Clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
float MoveTowards(float current, float target, float maxDelta);
inline Color LerpColor(Color a, Color b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace lt
