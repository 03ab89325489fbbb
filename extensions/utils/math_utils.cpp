// Geometry helpers built on the engine's look rotation.
#include "extensions/utils/math_utils.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/log.h"

namespace lt::ext {
namespace {

constexpr float kMinLength = 0.00001f;

Vec3 NormalizedOrZero(Vec3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > kMinLength ? v / length : Vec3(0.0f);
}

}  // namespace

Vec3 MathUtils::GetDirection(Vec3 target, Vec3 start, bool flatY) {
  Vec3 d = target - start;
  if (flatY) d.y = 0;
  return NormalizedOrZero(d);
}

Quat MathUtils::LookAt(Vec3 target, Vec3 start, bool flatY) {
  return LookRotation(GetDirection(target, start, flatY), vec3::up);
}

std::vector<Vec3> MathUtils::GetCircularPositions(Vec3 startPosition, int initialAmount, float radius,
                                                  int step) {
  const int64_t count = static_cast<int64_t>(initialAmount) * step;
  if (count <= 0) return {};
  if (count > INT_MAX) {
    LT_LOG_ERROR("GetCircularPositions: {} positions ({} x {}) are too many", count, initialAmount, step);
    return {};
  }
  const int n = static_cast<int>(count);
  const float angleStep = 6.2831855f / static_cast<float>(n);
  const float distance = static_cast<float>(step) * radius * 2.0f;

  std::vector<Vec3> positions;
  positions.reserve(static_cast<size_t>(n));
  float angle = 0;
  for (int i = 0; i < n; ++i) {
    const Quat rotation =
        LookRotation(Vec3(radius * std::cos(angle), 0.0f, radius * std::sin(angle)), vec3::up);
    // Forward plus right of the look rotation: the look direction turned 45 degrees clockwise.
    const Vec3 v = NormalizedOrZero(rotation * vec3::forward + rotation * vec3::right);
    positions.push_back(startPosition + distance * v);
    // Repeated subtraction, not i × step: keeps the exact single-precision sequence of angles.
    angle -= angleStep;
  }
  return positions;
}

}  // namespace lt::ext
