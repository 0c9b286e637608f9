// GlRenderTarget: an off-screen picture (one colour texture, optionally a depth buffer).
#pragma once
#include "backend/gl/GlHeaders.h"

namespace backend {

class GlRenderTarget {
 public:
  GlRenderTarget() = default;
  GlRenderTarget(const GlRenderTarget&) = delete;
  GlRenderTarget& operator=(const GlRenderTarget&) = delete;
  ~GlRenderTarget() { Release(); }

  /// (Re)creates the target at that size when it differs; `internalFormat` such as GL_RGBA16F.
  /// `depthBuffer` is a depth-stencil renderbuffer of the same size shared with other targets
  /// (0 for none); the caller owns it.
  bool Ensure(int width, int height, GLenum internalFormat, GLuint depthBuffer = 0);
  void Bind() const;
  void Release();

  GLuint framebuffer() const { return framebuffer_; }
  GLuint texture() const { return texture_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
  GLuint depth_ = 0;  // attached, not owned
  int width_ = 0;
  int height_ = 0;
  GLenum format_ = 0;
};

}  // namespace backend
