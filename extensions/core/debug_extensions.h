// Coloured log lines in rich-text form: "<color=#RRGGBB>message</color>".
#pragma once

#include "platform/math_types.h"

#include <string>
#include <string_view>

namespace lt::ext {

struct DebugExtensions {
  DebugExtensions() = delete;

  // Each of r, g, b times 255, rounded to nearest (halves to even), clamped to 0..255, as two
  // upper-case hex digits; alpha is left out. NaN counts as 0.
  static std::string ColorHex(Color color);
  // The text Log writes.
  static std::string ColoredText(std::string_view message, Color color);

  // Writes ColoredText(message, color) as an information line. The first argument (any object:
  // a component, a scene object, ...) is not used; it lets the call read like the other extensions.
  template <class Any>
  static void Log(const Any& /*unused*/, std::string_view message, Color color) {
    Write(message, color);
  }

 private:
  static void Write(std::string_view message, Color color);
};

}  // namespace lt::ext
