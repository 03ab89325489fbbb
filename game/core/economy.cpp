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

std::int64_t NearestMoney(float x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(static_cast<double>(x));
  // 2^63 is exact in double; every double below it converts without overflow.
  constexpr double kTop = 9223372036854775808.0;
  if (r >= kTop) return std::numeric_limits<std::int64_t>::max();
  if (r < -kTop) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::int64_t CurvePrice(int level, float base, float increment, float ratio) {
  const std::int64_t q = (static_cast<std::int64_t>(level) + 1) / 2;  // truncates toward zero
  // Exact in 64 bits for every int level (|level * q| < 2^62).
  const float t = static_cast<float>(static_cast<std::int64_t>(level) * q);
  // Each step is rounded to single precision separately, in this order.
  const float linear = increment * static_cast<float>(level);
  const float withBase = base + linear;
  const float quadratic = ratio * t;
  return NearestMoney(withBase + quadratic);
}

}  // namespace lt
