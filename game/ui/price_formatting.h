// The one money text rule of the screen, and the culture-dependent number texts it is built from.
#pragma once

#include <string>

namespace lt {

// The separators and symbols numbers are written with.
struct NumberCulture {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  int groupSize = 3;  // digits per group left of the decimal separator
  std::string negativeSign = "-";
  std::string nanSymbol = "NaN";
  std::string infinitySymbol = "\u221E";

  [[nodiscard]] static const NumberCulture& English();
};

// The default float text: the shortest decimal that reads back as the same single-precision
// value, never in exponent form (1500 -> "1500", 0.1 -> "0.1", 2.5 -> "2.5").
[[nodiscard]] std::string FloatText(float value, const NumberCulture& culture = NumberCulture::English());

// The "N" number format: `decimals` decimals and group separators. The value's shortest decimal is
// rounded half away from zero, so 1.005f gives "1.01" although the float lies just below 1.005.
[[nodiscard]] std::string NumberText(float value, int decimals,
                                     const NumberCulture& culture = NumberCulture::English());

// Money: "$" then value / 1,000,000 with two decimals and "M" from one million, value / 1,000 and
// "K" from one thousand, else the default float text ("$999", "$1.50K", "$1,000.00K", "$2.35M").
// The branch is chosen before the division rounds, so 999999 shows as "$1,000.00K".
[[nodiscard]] std::string PriceFormatting(float value, const NumberCulture& culture = NumberCulture::English());

}  // namespace lt
