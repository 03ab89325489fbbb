// Parsing HTML-style colour texts: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name.
#pragma once

#include "platform/math_types.h"
#include "platform/scene.h"

#include <string_view>

namespace lt::ext {

struct ColorExtensions {
  ColorExtensions() = delete;

  // Hex digits and names in either case. Names: red, cyan, blue, darkblue, lightblue, purple,
  // yellow, lime, fuchsia, white, silver, grey, gray, black, orange, brown, maroon, green, olive,
  // navy, teal, aqua, magenta (alpha 1). Returns false and leaves `color` untouched for any other
  // text. The component is not used; it lets the call read like the other extensions.
  static bool TryGetColor(const Component* unused, std::string_view text, Color& color);
  static bool TryGetColor(std::string_view text, Color& color) { return TryGetColor(nullptr, text, color); }
};

}  // namespace lt::ext
