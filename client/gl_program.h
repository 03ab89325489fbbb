// Compiling and linking GLSL programs, with the driver's log in the error.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace lt::client {

// Owns one linked program object.
class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  GlProgram(GlProgram&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  GlProgram& operator=(GlProgram&& other) noexcept;

  // Compiles both stages and links them. The sources start after the "#version" line, which is
  // added here so the same text can serve GLSL 330 core and GLSL ES 300. On failure returns false
  // and fills `error` with the stage and the driver's log; the old program is kept.
  bool Build(const char* name, const std::string& vertexSource, const std::string& fragmentSource,
             std::string& error);

  [[nodiscard]] GLuint id() const { return id_; }
  [[nodiscard]] GLint Uniform(const char* uniformName) const {
    return glGetUniformLocation(id_, uniformName);
  }

 private:
  GLuint id_ = 0;
};

}  // namespace lt::client
