// GlRenderTarget: framebuffer objects.
#include "backend/gl/GlRenderTarget.h"

namespace backend {

// Keeps the existing target when size, format and depth buffer all match. Any difference releases
// and rebuilds it, so its contents and earlier texture names are lost. A rebuild leaves
// framebuffer 0 bound.
bool GlRenderTarget::Ensure(int width, int height, GLenum internalFormat, GLuint depthBuffer) {
  // Clamping comes before the comparison, so a repeated 0 by 0 request matches the stored 1 by 1
  // target instead of rebuilding it.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (framebuffer_ && width == width_ && height == height_ && internalFormat == format_ && depthBuffer == depth_) return true;
  Release();
  width_ = width;
  height_ = height;
  format_ = internalFormat;
  depth_ = depthBuffer;
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  const bool floating = internalFormat == GL_RGBA16F || internalFormat == GL_R11F_G11F_B10F;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA,
               floating ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists; the default minifying filter expects mipmaps and would leave the texture
  // incomplete for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  if (depthBuffer) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void GlRenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // The viewport is not framebuffer state, so it must follow each switch between differently sized
  // targets.
  glViewport(0, 0, width_, height_);
}

void GlRenderTarget::Release() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  // Zeroed names make a second call harmless and force the next Ensure to rebuild.
  depth_ = texture_ = framebuffer_ = 0;
  width_ = height_ = 0;
}

}  // namespace backend
