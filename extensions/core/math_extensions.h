// Division that falls back to a default instead of dividing by zero.
#pragma once

#include <limits>

namespace lt::ext {

struct MathExtensions {
  MathExtensions() = delete;

  // fallback when b == 0 (either sign of zero), else a / b.
  static float SafeDivide(float a, float b, float fallback = 0) { return b == 0.0f ? fallback : a / b; }
  // fallback when b == 0, else the quotient truncated toward zero. The one overflowing case,
  // INT_MIN / -1, gives INT_MIN instead of undefined behaviour.
  static int SafeDivide(int a, int b, int fallback = 0) {
    if (b == 0) return fallback;
    if (b == -1 && a == std::numeric_limits<int>::min()) return a;
    return a / b;
  }
};

}  // namespace lt::ext
