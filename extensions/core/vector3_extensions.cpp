// Jitter over the shared random generator and NaN cleaning.
#include "extensions/core/vector3_extensions.h"

#include "platform/random.h"

#include <cmath>

namespace lt::ext {

Vec3 Vector3Extensions::JitterVector(Vec3 v, float xJit, float yJit, float zJit) {
  // Separate statements: the draw order x, y, z is part of the contract.
  const float rx = Random::Range(-xJit, xJit);
  const float ry = Random::Range(-yJit, yJit);
  const float rz = Random::Range(-zJit, zJit);
  return {v.x + v.x * rx, v.y + v.y * ry, v.z + v.z * rz};
}

Vec3 Vector3Extensions::GetNaNSafeVector3(Vec3 v) {
  auto clean = [](float c) { return std::isnan(c) ? 0.0f : c; };
  return {clean(v.x), clean(v.y), clean(v.z)};
}

}  // namespace lt::ext
