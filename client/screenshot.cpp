// Writing the default framebuffer to a PNG file (the one home of stb_image_write's code).
#include "client/screenshot.h"

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lt::client {

bool WriteScreenshot(const std::string& path, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "cannot write screenshot " + path + ": the framebuffer is empty";
    return false;
  }
  // RGBA is the one read-back format every context must offer (OpenGL ES promises no other); the
  // picture keeps RGB.
  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<unsigned char> rgba(pixelCount * 4);
  // Only the read-back's own error counts: ImGui's desktop-built back end leaves one behind on an
  // ES context (it asks for the polygon mode, which ES lacks).
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (GLenum glError = glGetError(); glError != GL_NO_ERROR) {
    error =
        "cannot write screenshot " + path + ": glReadPixels failed with GL error " + std::to_string(glError);
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> pixels(pixelCount * 3);
  for (size_t i = 0; i < pixelCount; ++i)
    for (size_t c = 0; c < 3; ++c) pixels[i * 3 + c] = rgba[i * 4 + c];
  // GL's rows start at the bottom; PNG's at the top.
  stbi_flip_vertically_on_write(1);
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), static_cast<int>(row))) {
    error = "cannot write screenshot " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

}  // namespace lt::client
