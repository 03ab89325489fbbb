// Direction, look rotation and evenly spaced points on a horizontal circle (left-handed, y up).
#pragma once

#include <vector>

#include "platform/math_types.h"

namespace lt::ext {

class MathUtils {
 public:
  // Unit vector from start toward target (with y zeroed first when `flatY`); the zero vector when
  // the two are 0.00001 apart or closer.
  [[nodiscard]] static Vec3 GetDirection(Vec3 target, Vec3 start, bool flatY);

  // The rotation whose forward axis is GetDirection(target, start, flatY), world up as up; the
  // identity when that direction is zero.
  [[nodiscard]] static Quat LookAt(Vec3 target, Vec3 start, bool flatY);

  // initialAmount × step points on the horizontal circle of radius 2 × step × radius around
  // startPosition: the first 45 degrees clockwise (seen from above) of +x, each next one
  // 360 / count degrees further clockwise. Empty when the count is not positive; a count too large
  // for an int is logged as an error and gives an empty list.
  [[nodiscard]] static std::vector<Vec3> GetCircularPositions(Vec3 startPosition, int initialAmount,
                                                              float radius, int step);
};

}  // namespace lt::ext
