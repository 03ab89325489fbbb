// Number texts of the debug overlays: fixed decimals, halves rounded away from zero.
#pragma once

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace lt::ext {

// `value` with `decimals` decimals (0 to 3); 0.25 with one decimal reads "0.3", not "0.2".
[[nodiscard]] inline std::string FixedDecimals(float value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(static_cast<double>(value) * scale) / scale;
  return fmt::format("{:.{}f}", rounded == 0.0 ? 0.0 : rounded, decimals);  // no "-0.0"
}

}  // namespace lt::ext
