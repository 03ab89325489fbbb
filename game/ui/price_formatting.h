// The one money text rule of the screen, and the culture-dependent number texts it is built from.
#pragma once

#include <cstdint>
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

// The notation of every amount on screen: below 1,000 the whole number ("999"); from 1,000 the
// amount in units of a thousand, K, M, B, T, then aa, ab, ... az, ba, ... (each a thousand times
// the one before), with two decimals below 100 of the unit and one from 100, so at most four
// significant digits ("1.50K", "25.34K", "234.6K", "1.53B", "9.22ab"). Halves round up in
// magnitude; a figure that rounds to 1,000 of its unit is written in the next one (999,999 ->
// "1.00M"). Exact for every 64-bit value.
[[nodiscard]] std::string AmountNotation(std::int64_t value,
                                         const NumberCulture& culture = NumberCulture::English());
// The unit of step `index` of a thousand: "" for 0, "K", "M", "B", "T", then "aa", "ab", ...
[[nodiscard]] std::string AmountUnit(int index);

// Money: "$" and the amount notation ("$999", "$1.50K", "$2.35M", "$1.53B").
[[nodiscard]] std::string PriceFormatting(std::int64_t value,
                                          const NumberCulture& culture = NumberCulture::English());

}  // namespace lt
