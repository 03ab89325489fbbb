// A half-line in world space: camera picking and plane intersections.
#pragma once

#include "platform/math_types.h"

namespace lt {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length

  [[nodiscard]] Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace lt
