// The money arithmetic every price and income shares: rounding, curve prices, 32-bit products.
#pragma once

#include <cstdint>

namespace lt {

// Nearest whole number of a single-precision result, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). Results outside the 32-bit range, infinities and NaN give INT_MIN, the
// value the platform's conversion yields for them.
[[nodiscard]] int Nearest(float x);

// 32-bit products and sums wrap around as the money type does; prices and incomes are not guarded
// against leaving the range.
[[nodiscard]] constexpr int WrapMul(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
[[nodiscard]] constexpr int WrapAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The price of purchase number `level` (0 for the first) on a curve with base b, increment i and
// ratio e: Nearest((b + i * level) + e * t) in single precision, with the quadratic factor
// t = level * ((level + 1) / 2) in integers. So t runs 0, 1, 2, 6, 8, 15, 18, 28 for levels 0..7.
[[nodiscard]] int CurvePrice(int level, float base, float increment, float ratio);

}  // namespace lt
