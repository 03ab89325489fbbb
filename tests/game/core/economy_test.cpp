// Rounding and the curve prices, with the worked figures the saved prices depend on.
#include "core/economy.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lt {
namespace {

TEST(Nearest, HalvesGoToEvenAndOutOfRangeGivesIntMin) {
  struct Case {
    float x;
    int expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{0.5f, 0}, Case{1.5f, 2},
                 Case{2.4999998f, 2}, Case{15.25f, 15}, Case{26.5f, 26}, Case{16777217.0f, 16777216},
                 Case{inf, INT_MIN}, Case{-inf, INT_MIN}, Case{std::nanf(""), INT_MIN}, Case{3e9f, INT_MIN},
                 Case{-2147483648.0f, INT_MIN}})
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
      EXPECT_EQ(CurvePrice(n, col.b, col.i, col.e), col.prices[n])
          << "b " << col.b << " e " << col.e << " n " << n;
}

TEST(CurvePrice, QuadraticFactorIsLevelTimesHalfLevelRoundedUp) {
  const int t[] = {0, 1, 2, 6, 8, 15, 18, 28};  // not the triangular numbers
  for (int n = 0; n < 8; ++n) EXPECT_EQ(CurvePrice(n, 0, 0, 1), t[n]) << n;
}

// Money is 64-bit: the rounding matches Nearest wherever Nearest's result is in range, goes on
// past 2^31 where Nearest gives INT_MIN, and stops at the ends of the range instead of wrapping.
TEST(NearestMoney, EqualsNearestInRangeAndSaturatesPastIt) {
  for (float x : {0.0f, 2.5f, 3.5f, -2.5f, 15.25f, 26.5f, 16777217.0f, 2147483520.0f, -2147483520.0f})
    EXPECT_EQ(NearestMoney(x), Nearest(x)) << x;
  const float inf = std::numeric_limits<float>::infinity();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    float x;
    std::int64_t expected;
  };
  for (Case c : {Case{2147483648.0f, 2147483648LL}, Case{3e9f, 3000000000LL}, Case{-3e9f, -3000000000LL},
                 Case{std::ldexp(1.0f, 63), kMax}, Case{1e30f, kMax}, Case{inf, kMax}, Case{-inf, kMin},
                 Case{-std::ldexp(1.0f, 63), kMin}, Case{std::ldexp(1.0f, 62), std::int64_t{1} << 62},
                 Case{std::nanf(""), 0}})
    EXPECT_EQ(NearestMoney(c.x), c.expected) << c.x;
}

TEST(SaturatingArithmetic, ExactInRangeStopsAtTheEnds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // What wrapped at 32 bits is exact now.
  EXPECT_EQ(SaturatingMul(65536, 65536), 4294967296LL);
  EXPECT_EQ(SaturatingMul(INT_MAX, 2), 4294967294LL);
  EXPECT_EQ(SaturatingAdd(INT_MAX, 1), 2147483648LL);
  EXPECT_EQ(SaturatingSub(3, 10), -7);
  EXPECT_EQ(SaturatingMul(kMax / 2 + 1, 2), kMax);
  EXPECT_EQ(SaturatingMul(kMax, -2), kMin);
  EXPECT_EQ(SaturatingMul(kMin, -1), kMax);
  EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
  EXPECT_EQ(SaturatingSub(kMin, 1), kMin);
  EXPECT_EQ(SaturatingSub(kMax, -1), kMax);
  EXPECT_EQ(ClampToInt(kMax), INT_MAX);
  EXPECT_EQ(ClampToInt(-5), -5);
}

// A curve keeps its single-precision steps past 2^31 (where the 32-bit price gave INT_MIN) and
// saturates where the float result leaves the 64-bit range.
TEST(CurvePrice, PastTheThirtyTwoBitRange) {
  // b 100, i 50, e 25: level 20000 gives 100 + 1e6 + 25 * 2e8 = 5,001,000,100, rounded to single
  // precision step by step (a float step is 512 there): 5000999936.
  EXPECT_EQ(CurvePrice(20000, 100, 50, 25), 5000999936LL);
  const float withBase = 100.0f + 50.0f * 20000.0f;
  EXPECT_EQ(CurvePrice(20000, 100, 50, 25), static_cast<std::int64_t>(withBase + 25.0f * 200000000.0f));
  EXPECT_GT(CurvePrice(20000, 100, 50, 25), std::int64_t{INT_MAX});
  // The quadratic factor of the largest level no longer wraps: it is about 2^61.
  EXPECT_GT(CurvePrice(INT_MAX, 0, 0, 1), std::int64_t{1} << 60);
  EXPECT_EQ(CurvePrice(INT_MAX, 0, 0, 1e10f), std::numeric_limits<std::int64_t>::max());
}

}  // namespace
}  // namespace lt
