// HTML colour parsing.
#include "extensions/core/color_extensions.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace lt::ext {
namespace {

// Parses a colour text along one of two paths chosen by its first character. After '#', all digits
// are decoded to numbers before the channels are put together; any other text is compared with the
// name table. Both paths produce bytes that Channel scales to 0..1, and the output is assigned
// only once the text is accepted.
struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};

constexpr std::array<NamedColor, 23> kNames{{
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
}};

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

float Channel(int byte) {
  return static_cast<float>(byte) / 255.0f;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool ColorExtensions::TryGetColor(const Component*, std::string_view text, Color& color) {
  if (!text.empty() && text.front() == '#') {
    const std::string_view hex = text.substr(1);
    const size_t n = hex.size();
    // A lone "#" has no digits and fails here; the check also keeps the loop below within the
    // eight slots.
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    std::array<int, 8> digits{};
    for (size_t i = 0; i < n; ++i) {
      auto d = HexDigit(hex[i]);
      if (!d) return false;
      digits[i] = *d;
    }
    // Alpha starts at 255, so forms without alpha digits come out opaque.
    std::array<int, 4> bytes{0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Short "F" gives 15 * 17 = 255, the same as "FF"; long "80" gives 8 * 16 + 0 = 128.
    for (size_t c = 0; c < channels; ++c)
      // A short digit stands for itself repeated: "#F80" is "#FF8800".
      bytes[c] = shortForm ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
    color = Color(Channel(bytes[0]), Channel(bytes[1]), Channel(bytes[2]), Channel(bytes[3]));
    return true;
  }
  for (const NamedColor& named : kNames) {
    if (EqualsIgnoreCase(text, named.name)) {
      // Orange, 0xFFA500, splits into 0xFF, 0xA5 and 0x00, that is 255, 165 and 0.
      color = Color(Channel(static_cast<int>((named.rgb >> 16) & 0xFF)),
                    Channel(static_cast<int>((named.rgb >> 8) & 0xFF)),
                    Channel(static_cast<int>(named.rgb & 0xFF)), 1.0f);
      return true;
    }
  }
  return false;
}

}  // namespace lt::ext
