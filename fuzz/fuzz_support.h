// Shared set-up of the fuzz targets: a quiet log and the input as text.
#pragma once

#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lt::fuzz {

// The readers log what they refuse; printing every line would slow fuzzing to a crawl.
inline void Quiet() {
  static const bool once = [] {
    Log::SetConsole(false);
    return true;
  }();
  (void)once;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lt::fuzz
