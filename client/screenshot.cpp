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
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  if (GLenum glError = glGetError(); glError != GL_NO_ERROR) {
    error =
        "cannot write screenshot " + path + ": glReadPixels failed with GL error " + std::to_string(glError);
    return false;
  }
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
