// Writing the default framebuffer to a PNG file.
#pragma once

#include <string>

namespace lt::client {

// Reads the back buffer of the default framebuffer (width x height pixels, call before the swap)
// and writes it top row first as an RGB PNG. Returns false and fills `error` naming the file when
// it cannot be written.
bool WriteScreenshot(const std::string& path, int width, int height, std::string& error);

}  // namespace lt::client
