// Colour-tagged information lines.
#include "extensions/core/debug_extensions.h"

#include "platform/log.h"

#include <cmath>

namespace lt::ext {
namespace {

// Wraps a message in a colour tag and logs it as information, with ToByte turning each colour
// channel into the byte printed as hex.
int ToByte(float channel) {
  if (std::isnan(channel)) return 0;
  // nearbyint follows the default rounding mode, round half to even.
  const float scaled = std::nearbyint(channel * 255.0f);
  // Clamped while still a float, because casting an infinite or far too large value to int is
  // undefined.
  if (scaled <= 0.0f) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<int>(scaled);
}

}  // namespace

std::string DebugExtensions::ColorHex(Color color) {
  return fmt::format("{:02X}{:02X}{:02X}", ToByte(color.r), ToByte(color.g), ToByte(color.b));
}

std::string DebugExtensions::ColoredText(std::string_view message, Color color) {
  return fmt::format("<color=#{}>{}</color>", ColorHex(color), message);
}

void DebugExtensions::Write(std::string_view message, Color color) {
  lt::Log::Info(ColoredText(message, color));
}

}  // namespace lt::ext
