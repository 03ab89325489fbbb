// Rounding and the curve prices, with the worked figures the saved prices depend on.
#include "core/economy.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace lt {
namespace {

TEST(Nearest, HalvesGoToEvenAndOutOfRangeGivesIntMin) {
  struct Case {
    float x;
    int expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{0.5f, 0}, Case{1.5f, 2}, Case{2.4999998f, 2},
                 Case{15.25f, 15}, Case{26.5f, 26}, Case{16777217.0f, 16777216}, Case{inf, INT_MIN},
                 Case{-inf, INT_MIN}, Case{std::nanf(""), INT_MIN}, Case{3e9f, INT_MIN}, Case{-2147483648.0f, INT_MIN}})
    EXPECT_EQ(Nearest(c.x), c.expected) << c.x;
}

TEST(CurvePrice, WorkedTable) {
  struct Column {
    float b, i, e;
    int prices[5];
  };
  const Column columns[] = {
      {10, 5, 2, {10, 17, 24, 37, 46}},
      {10, 5, 0.25f, {10, 15, 20, 26, 32}},  // 15.25, 20.5 and 26.5 round to even
      {100, 50, 25, {100, 175, 250, 400, 500}},
  };
  for (const Column& col : columns)
    for (int n = 0; n < 5; ++n)
      EXPECT_EQ(CurvePrice(n, col.b, col.i, col.e), col.prices[n]) << "b " << col.b << " e " << col.e << " n " << n;
}

TEST(CurvePrice, QuadraticFactorIsLevelTimesHalfLevelRoundedUp) {
  const int t[] = {0, 1, 2, 6, 8, 15, 18, 28};  // not the triangular numbers
  for (int n = 0; n < 8; ++n) EXPECT_EQ(CurvePrice(n, 0, 0, 1), t[n]) << n;
}

TEST(WrapMul, ProductsWrapAt32Bits) {
  EXPECT_EQ(WrapMul(65536, 65536), 0);
  EXPECT_EQ(WrapMul(INT_MAX, 2), -2);
  EXPECT_EQ(WrapAdd(INT_MAX, 1), INT_MIN);
}

}  // namespace
}  // namespace lt
