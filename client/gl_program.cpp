// Compiling and linking GLSL programs.
#include "client/gl_program.h"

#include <vector>

namespace lt::client {
namespace {

// One header for both targets: desktop GL 3.3 core here, GLSL ES 3.0 on phones, where the
// precision line is required and the rest of the shader text is the same.
constexpr const char* kHeader = "#version 330 core\n";

// The buffer holds at least one zero byte, so an object without a log, for which GL reports length
// 0, yields an empty string.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return std::string(text.data());
}

// Returns a shader the caller must delete, or 0 with the log in `error` and the shader already
// deleted.
GLuint Compile(GLenum stage, const std::string& body, std::string& error) {
  const std::string source = std::string(kHeader) + body;
  const char* text = source.c_str();
  GLuint shader = glCreateShader(stage);
  // The null length array tells GL that the text is null-terminated; GL copies it, so `source` may
  // go afterwards.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

// Zeroing the other id leaves one owner, so the program is not deleted twice.
GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (id_) glDeleteProgram(id_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

bool GlProgram::Build(const char* name, const std::string& vertexSource, const std::string& fragmentSource,
                      std::string& error) {
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vs) {
    error = std::string(name) + ": vertex shader does not compile: " + log;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + ": fragment shader does not compile: " + log;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion here and goes with its program, so the failure
  // path below has no stages to free.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = std::string(name) + ": program does not link: " + InfoLog(program, true);
    glDeleteProgram(program);
    return false;
  }
  // The old program goes only after a good link. Uniform locations belong to one program, so they
  // must be looked up again after a rebuild.
  if (id_) glDeleteProgram(id_);
  id_ = program;
  return true;
}

}  // namespace lt::client
