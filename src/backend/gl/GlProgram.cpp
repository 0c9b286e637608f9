// GlProgram: compiling, linking and uniform look-ups.
#include "backend/gl/GlProgram.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace backend {

namespace {

// Compiles a vertex and a fragment shader, links them into a program and sets its uniforms by
// name. Build runs Compile for both stages and, on failure, returns false with the driver's log in
// the error text. Location remembers each uniform's place after the first query.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the closing zero; at least one byte is kept so that an empty log
  // still reads as a valid string.
  std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, text.data());
  return text.data();
}

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  error = (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + ShaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource, std::string& error) {
  name_ = name;
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // The linked program no longer needs the shader objects; while attached they are only marked,
  // and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return true;
  GLint length = 0;
  glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
  glGetProgramInfoLog(program_, length, nullptr, text.data());
  error = name + ": link: " + text.data();
  glDeleteProgram(program_);
  program_ = 0;
  return false;
}

GLint GlProgram::Location(const char* uniform) {
  auto found = locations_.find(uniform);
  if (found != locations_.end()) return found->second;
  GLint location = glGetUniformLocation(program_, uniform);
  // Unknown names are stored as -1 as well, which GL ignores when setting a uniform.
  locations_.emplace(uniform, location);
  return location;
}

void GlProgram::Set(const char* uniform, const engine::Matrix4& m) {
  // The matrix is already column by column, hence no transpose. The value goes to the program in
  // use, so Use has to come first.
  glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace backend
