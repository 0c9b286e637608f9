// GlProgram: one linked vertex + fragment shader program, with its uniform locations cached.
#pragma once
#include <string>
#include <unordered_map>

#include "backend/gl/GlHeaders.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace backend {

class GlProgram {
 public:
  GlProgram() = default;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram();

  /// Compiles and links; false with `error` holding the driver's log.
  bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource, std::string& error);
  void Use() const { glUseProgram(program_); }
  GLuint id() const { return program_; }
  const std::string& name() const { return name_; }

  /// -1 for a uniform the program does not use (setting it is then a no-op).
  GLint Location(const char* uniform);
  void Set(const char* uniform, float value) { glUniform1f(Location(uniform), value); }
  void Set(const char* uniform, int value) { glUniform1i(Location(uniform), value); }
  void Set(const char* uniform, const engine::Vector2& v) { glUniform2f(Location(uniform), v.x, v.y); }
  void Set(const char* uniform, const engine::Vector3& v) { glUniform3f(Location(uniform), v.x, v.y, v.z); }
  void Set(const char* uniform, const engine::Vector4& v) { glUniform4f(Location(uniform), v.x, v.y, v.z, v.w); }
  void Set(const char* uniform, const engine::Color& c) { glUniform4f(Location(uniform), c.r, c.g, c.b, c.a); }
  void Set(const char* uniform, const engine::Matrix4& m);

 private:
  GLuint program_ = 0;
  std::string name_;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace backend
