// The money arithmetic every price and income shares: rounding, curve prices, 64-bit products.
#pragma once

#include <cstdint>
#include <limits>

namespace lt {

// Nearest whole number of a single-precision result, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). Results outside the 32-bit range, infinities and NaN give INT_MIN, the
// value the platform's conversion yields for them. For counts and kind indices, not money.
[[nodiscard]] int Nearest(float x);

// Money: the same rounding into 64 bits. Results past the 64-bit range (infinities included)
// saturate at its ends; NaN gives 0. Within the 32-bit range it equals Nearest.
[[nodiscard]] std::int64_t NearestMoney(float x);

// Money products and sums in 64 bits that stop at the ends of the range instead of wrapping.
[[nodiscard]] constexpr std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) == (b < 0) ? std::numeric_limits<std::int64_t>::max()
                            : std::numeric_limits<std::int64_t>::min();
}
[[nodiscard]] constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
[[nodiscard]] constexpr std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
// A 64-bit figure where a 32-bit one is needed (a count, an event level): clamped to the int range.
[[nodiscard]] constexpr int ClampToInt(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// The price of purchase number `level` (0 for the first) on a curve with base b, increment i and
// ratio e: NearestMoney((b + i * level) + e * t) in single precision, with the quadratic factor
// t = level * ((level + 1) / 2) in integers. So t runs 0, 1, 2, 6, 8, 15, 18, 28 for levels 0..7.
[[nodiscard]] std::int64_t CurvePrice(int level, float base, float increment, float ratio);

}  // namespace lt
