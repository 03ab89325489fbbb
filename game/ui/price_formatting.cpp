// Number texts built from the shortest round-trip digits of a float, with culture separators.
#include "ui/price_formatting.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lt {
namespace {

// The value's shortest round-trip digits without sign or point, and how many of them stand left of
// the decimal point (may be zero or negative for values below 0.1, or exceed the digit count).
struct Digits {
  std::string digits;
  int integerDigits = 0;
};

Digits ShortestDigits(float magnitude) {
  std::array<char, 64> buffer{};
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
  (void)ec;  // 64 characters always hold a float in scientific form
  const std::string text(buffer.data(), end);
  const auto e = text.find('e');
  Digits out;
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') out.digits.push_back(text[i]);
  out.integerDigits = std::atoi(text.c_str() + e + 1) + 1;
  return out;
}

std::string Grouped(const std::string& integer, const NumberCulture& culture) {
  if (culture.groupSize <= 0 || culture.groupSeparator.empty()) return integer;
  std::string out;
  const int n = static_cast<int>(integer.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % culture.groupSize == 0) out += culture.groupSeparator;
    out.push_back(integer[i]);
  }
  return out;
}

std::string NonFinite(float value, const NumberCulture& culture) {
  if (std::isnan(value)) return culture.nanSymbol;
  return value < 0 ? culture.negativeSign + culture.infinitySymbol : culture.infinitySymbol;
}

}  // namespace

const NumberCulture& NumberCulture::English() {
  static const NumberCulture english;
  return english;
}

std::string FloatText(float value, const NumberCulture& culture) {
  if (!std::isfinite(value)) return NonFinite(value, culture);
  std::array<char, 64> buffer{};
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::fixed);
  (void)ec;  // the largest float in fixed form has 39 digits
  std::string text(buffer.data(), end);
  if (const auto point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, culture.decimalSeparator);
  // -0 reads as 0, as it does on the money display.
  const bool negative = std::signbit(value) && value != 0.0f;
  return negative ? culture.negativeSign + text : text;
}

std::string NumberText(float value, int decimals, const NumberCulture& culture) {
  if (!std::isfinite(value)) return NonFinite(value, culture);
  if (decimals < 0) decimals = 0;
  Digits d = ShortestDigits(std::fabs(value));
  if (d.integerDigits <= 0) {  // 0.0123 -> digits "00123" with one integer digit
    d.digits.insert(0, static_cast<std::size_t>(1 - d.integerDigits), '0');
    d.integerDigits = 1;
  }
  const std::size_t kept = static_cast<std::size_t>(d.integerDigits + decimals);
  if (d.digits.size() < kept + 1) d.digits.resize(kept + 1, '0');
  const bool roundUp = d.digits[kept] >= '5';
  d.digits.resize(kept);
  if (roundUp) {
    int i = static_cast<int>(kept) - 1;
    for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(0, 1, '1');
      ++d.integerDigits;
    }
  }
  std::string integer = d.digits.substr(0, static_cast<std::size_t>(d.integerDigits));
  const std::size_t firstNonZero = integer.find_first_not_of('0');
  integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
  std::string out = Grouped(integer, culture);
  if (decimals > 0)
    out += culture.decimalSeparator + d.digits.substr(static_cast<std::size_t>(d.integerDigits));
  // A negative amount that rounds to zero is written without its sign.
  const bool negative = value < 0 && d.digits.find_first_not_of('0') != std::string::npos;
  return negative ? culture.negativeSign + out : out;
}

std::string AmountUnit(int index) {
  static constexpr const char* kNamed[] = {"", "K", "M", "B", "T"};
  if (index < 0) return "";
  if (index < 5) return kNamed[index];
  const int k = index - 5;  // aa, ab, ..., az, ba, ...
  return std::string{static_cast<char>('a' + k / 26 % 26), static_cast<char>('a' + k % 26)};
}

std::string AmountNotation(std::int64_t value, const NumberCulture& culture) {
  __extension__ typedef unsigned __int128 U;  // exact for 10^2 x 2^63 and for 1000^7
  const bool negative = value < 0;
  // The magnitude without overflow for the most negative value.
  const U magnitude = negative ? U(-(value + 1)) + 1 : U(value);
  std::string out;
  if (magnitude < 1000) {
    out = std::to_string(static_cast<unsigned>(magnitude));
  } else {
    int unit = 0;
    U divisor = 1;
    while (magnitude >= divisor * 1000) {
      divisor *= 1000;
      ++unit;
    }
    // `decimals` places of magnitude / divisor, halves up.
    auto scaled = [&](int decimals) {
      const U factor = decimals == 2 ? 100 : 10;
      return (magnitude * factor * 2 + divisor) / (divisor * 2);
    };
    int decimals = 2;
    U q = scaled(2);
    if (q >= 100 * 100) {
      decimals = 1;
      q = scaled(1);
    }
    if (q >= 1000 * 10) {  // rounds to 1,000 of this unit: one of the next
      divisor *= 1000;
      ++unit;
      decimals = 2;
      q = scaled(2);
    }
    const unsigned factor = decimals == 2 ? 100 : 10;
    const auto whole = static_cast<unsigned>(q / factor);
    std::string fraction = std::to_string(static_cast<unsigned>(q % factor));
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    out = std::to_string(whole) + culture.decimalSeparator + fraction + AmountUnit(unit);
  }
  return negative ? culture.negativeSign + out : out;
}

std::string PriceFormatting(std::int64_t value, const NumberCulture& culture) {
  return "$" + AmountNotation(value, culture);
}

}  // namespace lt
