// The money text rule and the number texts under it.
#include "ui/price_formatting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lt {
namespace {

// One notation for every amount: whole numbers below 1,000, then K, M, B, T, aa, ab, ... with at
// most four significant digits, exact up to the largest amount the game holds.
TEST(PriceFormatting, NotationTable) {
  // 9,223,372,036,854,775,807 is 9.22 x 10^18, and "ab" stands for 10^18.
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // Two decimals are kept below 100 of a unit and one from there on. Rounding may change the form:
  // 99995 is 99.995K, which rounds to 100 and drops a decimal, and 999950 would round to 1000.0K,
  // so it becomes $1.00M. 1005 is an exact tie that must go up to 1.01, which dividing in doubles
  // could miss. The smallest value has no positive counterpart in 64 bits, so simply negating it
  // would overflow.
  for (Case c : {Case{0, "$0"},
                 Case{3, "$3"},
                 Case{999, "$999"},
                 Case{1000, "$1.00K"},
                 Case{1500, "$1.50K"},
                 Case{1004, "$1.00K"},
                 Case{1005, "$1.01K"},
                 Case{25340, "$25.34K"},
                 Case{99994, "$99.99K"},
                 Case{99995, "$100.0K"},
                 Case{234567, "$234.6K"},
                 Case{999949, "$999.9K"},
                 Case{999950, "$1.00M"},
                 Case{999999, "$1.00M"},
                 Case{1000000, "$1.00M"},
                 Case{2345678, "$2.35M"},
                 Case{20364124, "$20.36M"},
                 Case{1234567890, "$1.23B"},
                 Case{1534000000, "$1.53B"},
                 Case{std::int64_t{1} << 31, "$2.15B"},
                 Case{2500000000000, "$2.50T"},
                 Case{std::int64_t{1} << 53, "$9.01aa"},
                 Case{999999999999999999, "$1.00ab"},
                 Case{kLargest, "$9.22ab"},
                 Case{-5, "$-5"},
                 Case{-1500, "$-1.50K"},
                 Case{std::numeric_limits<std::int64_t>::min(), "$-9.22ab"}})
    EXPECT_EQ(PriceFormatting(c.value), c.text) << c.value;
}

TEST(PriceFormatting, UnitsGoOnInTwoLetters) {
  const char* units[] = {"", "K", "M", "B", "T", "aa", "ab", "ac"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AmountUnit(i), units[i]) << i;
  // Letter pairs begin at index 5. The offset 25 is the last with a leading "a"; 26 carries into
  // the first letter.
  EXPECT_EQ(AmountUnit(5 + 25), "az");
  EXPECT_EQ(AmountUnit(5 + 26), "ba");
}

TEST(PriceFormatting, CultureSetsTheDecimalMark) {
  NumberCulture german;
  // Only the decimal mark may show up in the results; the group mark is set to prove that it does
  // not.
  german.decimalSeparator = ",";
  german.groupSeparator = ".";
  EXPECT_EQ(PriceFormatting(1234567890, german), "$1,23B");
  EXPECT_EQ(PriceFormatting(999, german), "$999");
}

TEST(FloatText, ShortestRoundTripWithoutExponent) {
  struct Case {
    float value;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // 0.1f prints as "0.1" although the float is not exactly that, and negative zero loses its sign.
  for (Case c : {Case{1500, "1500"}, Case{0.1f, "0.1"}, Case{2.5f, "2.5"}, Case{16777216, "16777216"},
                 Case{1e10f, "10000000000"}, Case{-0.0f, "0"}, Case{-3.25f, "-3.25"}, Case{inf, "\u221E"},
                 Case{-inf, "-\u221E"}, Case{std::numeric_limits<float>::quiet_NaN(), "NaN"}})
    EXPECT_EQ(FloatText(c.value), c.text) << c.value;
}

TEST(NumberText, RoundsHalfAwayFromZeroAndCarries) {
  // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
  EXPECT_EQ(NumberText(0.125f, 2), "0.13");
  EXPECT_EQ(NumberText(-0.125f, 2), "-0.13");
  // The nearest float lies just below 9.995, so 10.00 is reached only by rounding the decimal it
  // prints as, not its exact binary value.
  EXPECT_EQ(NumberText(9.995f, 2), "10.00");
  EXPECT_EQ(NumberText(999999.5f, 0), "1,000,000");
  EXPECT_EQ(NumberText(0.004f, 2), "0.00");
  // A negative number that rounds to zero drops its sign.
  EXPECT_EQ(NumberText(-0.004f, 2), "0.00");
  EXPECT_EQ(NumberText(123456.0f, 1), "123,456.0");
}

}  // namespace
}  // namespace lt
