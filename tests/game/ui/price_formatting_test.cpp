// The money text rule and the number texts under it.
#include "ui/price_formatting.h"

#include <gtest/gtest.h>

#include <limits>

namespace lt {
namespace {

TEST(PriceFormatting, EnglishTable) {
  struct Case {
    float value;
    const char* text;
  };
  for (Case c : {Case{0, "$0"}, Case{3, "$3"}, Case{999, "$999"}, Case{1000, "$1.00K"}, Case{1500, "$1.50K"},
                 Case{25340, "$25.34K"}, Case{999999, "$1,000.00K"}, Case{1000000, "$1.00M"},
                 Case{2345678, "$2.35M"}, Case{1234567890.0f, "$1,234.57M"}, Case{999.5f, "$999.5"},
                 Case{-5, "$-5"}, Case{1005, "$1.01K"}, Case{1004, "$1.00K"}, Case{2.5e12f, "$2,500,000.00M"}})
    EXPECT_EQ(PriceFormatting(c.value), c.text) << c.value;
}

TEST(PriceFormatting, CultureSetsTheSeparators) {
  NumberCulture german;
  german.decimalSeparator = ",";
  german.groupSeparator = ".";
  EXPECT_EQ(PriceFormatting(1234567890.0f, german), "$1.234,57M");
  EXPECT_EQ(PriceFormatting(999.5f, german), "$999,5");
}

TEST(FloatText, ShortestRoundTripWithoutExponent) {
  struct Case {
    float value;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (Case c : {Case{1500, "1500"}, Case{0.1f, "0.1"}, Case{2.5f, "2.5"}, Case{16777216, "16777216"},
                 Case{1e10f, "10000000000"}, Case{-0.0f, "0"}, Case{-3.25f, "-3.25"}, Case{inf, "\u221E"},
                 Case{-inf, "-\u221E"}, Case{std::numeric_limits<float>::quiet_NaN(), "NaN"}})
    EXPECT_EQ(FloatText(c.value), c.text) << c.value;
}

TEST(NumberText, RoundsHalfAwayFromZeroAndCarries) {
  EXPECT_EQ(NumberText(0.125f, 2), "0.13");
  EXPECT_EQ(NumberText(-0.125f, 2), "-0.13");
  EXPECT_EQ(NumberText(9.995f, 2), "10.00");
  EXPECT_EQ(NumberText(999999.5f, 0), "1,000,000");
  EXPECT_EQ(NumberText(0.004f, 2), "0.00");
  EXPECT_EQ(NumberText(-0.004f, 2), "0.00");
  EXPECT_EQ(NumberText(123456.0f, 1), "123,456.0");
}

}  // namespace
}  // namespace lt
