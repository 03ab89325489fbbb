// Rounding and curve prices in the exact order of operations the saved prices depend on.
#include "core/economy.h"

#include <cmath>
#include <limits>

namespace lt {

int Nearest(float x) {
  // Widening to double is exact; nearbyint rounds halves to even under the default rounding mode.
  const double r = std::nearbyint(static_cast<double>(x));
  if (!(r >= static_cast<double>(std::numeric_limits<int>::min()) &&
        r <= static_cast<double>(std::numeric_limits<int>::max())))
    return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

int CurvePrice(int level, float base, float increment, float ratio) {
  const int q = WrapAdd(level, 1) / 2;  // truncates toward zero
  const float t = static_cast<float>(WrapMul(level, q));
  // Each step is rounded to single precision separately, in this order.
  const float linear = increment * static_cast<float>(level);
  const float withBase = base + linear;
  const float quadratic = ratio * t;
  return Nearest(withBase + quadratic);
}

}  // namespace lt
